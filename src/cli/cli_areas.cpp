// Area files for the command-line tool.
#include "cli/cli_areas.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace avz::cli {

namespace {

// Passes every message on, except the questions it answers itself without showing them.
class AnsweringDialogs : public Dialogs {
public:
    // Any message whose buttons equal m_answered gets m_answer without being shown, whatever its
    // text. After that, a message whose text matches silentText exactly gets Ok silently; an empty
    // silentText turns that check off. File dialogs pass through unchanged. The inner dialogs are
    // held by reference.
    AnsweringDialogs(Dialogs& inner, Buttons answered, Answer answer, std::string silentText = {})
        : m_inner(inner), m_answered(answered), m_answer(answer), m_silentText(std::move(silentText)) {}

    Answer message(const std::string& text, const std::string& caption, Buttons buttons, Icon icon) override {
        if (buttons == m_answered) return m_answer;
        if (!m_silentText.empty() && text == m_silentText) return Answer::Ok;
        return m_inner.message(text, caption, buttons, icon);
    }
    std::optional<std::string> openFile(const FileDialogSpec& spec) override {
        return m_inner.openFile(spec);
    }
    std::optional<std::string> saveFile(const FileDialogSpec& spec) override {
        return m_inner.saveFile(spec);
    }

private:
    Dialogs& m_inner;
    Buttons m_answered;
    Answer m_answer;
    std::string m_silentText;
};

// An Ok message with the plain caption and no icon; its answer is not used.
void plain(Dialogs& dialogs, const std::string& text) {
    dialogs.message(text, kPlainCaption, Buttons::Ok, Icon::None);
}

}  // namespace

// Corrections are printed when err is set even when the load then fails, so every changed value is
// announced. Loaded with zero value lines is refused with the no-areas message. Stopped adds the
// corrupt message and the line holding the CR; Corrupt adds the line where reading stopped. Any
// other result returns false with no message added here.
bool readAreaFile(const std::string& path, AreaTable& table, std::int32_t maxRange, Dialogs& dialogs,
                  AreaFileRead& read, std::FILE* err) {
    std::vector<AreaFileCorrection> corrections;
    const OpenAreaResult result = loadAreaFile(path, table, maxRange, dialogs, systemAreaFiles(), &corrections, &read);
    if (err)
        for (const AreaFileCorrection& c : corrections)
            std::fprintf(err, "corrected: area %d point %d %c %d -> %d (maximum range %d mm)\n", c.area, c.point,
                         c.axis, c.read, c.stored, maxRange);
    switch (result) {
        case OpenAreaResult::Loaded:
            if (read.valueLines > 0) return true;
            plain(dialogs, kAreaFileHoldsNoAreas);
            return false;
        case OpenAreaResult::Stopped:
            // The window stops there without a word; a shell must learn why nothing happened.
            plain(dialogs, kAreaFileCorrupt);
            plain(dialogs, "line " + std::to_string(read.endLine) + " has a CR not followed by LF");
            return false;
        case OpenAreaResult::Corrupt:
            plain(dialogs, "the reading stopped at line " + std::to_string(read.endLine));
            return false;
        default:
            return false;
    }
}

bool checkAreaFile(const std::string& path, Dialogs& dialogs, AreaFileRead& given) {
    // Every Yes/No question is answered Yes unseen, the widest range is used and err is null, so
    // nothing is asked or printed. The scratch table is discarded; only given is kept.
    AnsweringDialogs quiet(dialogs, Buttons::YesNo, Answer::Yes);
    AreaTable scratch;
    return readAreaFile(path, scratch, std::numeric_limits<std::int32_t>::max(), quiet, given, nullptr);
}

int showAreaFile(const std::string& path, const SensorModel& model, Dialogs& dialogs, std::FILE* out,
                 std::FILE* err) {
    AreaTable table;
    // The count comes from the model before the read, and the printout below is capped by it.
    table.count = model.areaCount;
    AreaFileRead read;
    if (!readAreaFile(path, table, model.maxRange, dialogs, read, err)) return 1;
    // A model with no areas is only warned about: areas comes out 0, nothing is printed and the
    // exit is still 0.
    if (table.count == 0) std::fprintf(err, "model %s holds no areas\n", model.name.c_str());
    // The number of areas the file touches is the value lines divided by the values per area,
    // rounded up, then capped by the table's count and kAreaSlots. With 3 values per area, 7 lines
    // give (7 + 2) / 3 = 3, so a partly given third area is shown.
    const int areas = std::min({(read.valueLines + kAreaFileValuesPerArea - 1) / kAreaFileValuesPerArea,
                                table.count, kAreaSlots});
    for (int n = 0; n < areas; ++n) {
        const AreaPattern& a = table.slots[static_cast<std::size_t>(n)];
        std::fprintf(out, "%d", n + 1);
        for (const AreaPoint& p : a.points) std::fprintf(out, " %d %d", p.x, p.y);
        std::fprintf(out, " %d %d %d %d\n", a.output2, a.output3, a.PartitionShape, a.HalfHysteresis);
    }
    return 0;
}

int writeAreasFromFile(const std::string& path, const AreaFileRead& given, AreaTransferContext& ctx,
                       AreaTable& table, const SensorModel& model, std::FILE* err) {
    // The write sends areaCount + 1 records, with areaCount clamped to 0..kAreaSlots-1, so at
    // least 1 and at most kAreaSlots: a count of 5 sends 6.
    const int records = std::clamp(model.areaCount, 0, kAreaSlots - 1) + 1;
    if (given.valueLines < records * kAreaFileValuesPerArea) {
        // The read that keeps the other areas is part of the write: its question is answered here and its
        // completion not announced; a failure is reported and nothing is written.
        AnsweringDialogs quiet(ctx.dialogs, Buttons::OkCancel, Answer::Ok, kAreaReadDone);
        // Same link, pump, reader, lock and host as the write, but the OK/Cancel question is
        // answered Ok and kAreaReadDone is swallowed; every other message still reaches the user.
        AreaTransferContext readCtx{ctx.port, ctx.pump, quiet, ctx.reader, ctx.lock, ctx.host};
        if (areaRead(readCtx, table, model) != AreaTransferResult::Complete) return 1;
    }
    AreaFileRead read;
    // The file is read a second time over the table, now with the model's range and the user's
    // dialogs, so range questions are asked.
    if (!readAreaFile(path, table, model.maxRange, ctx.dialogs, read, err)) return 1;
    return areaWrite(ctx, table, model) == AreaTransferResult::Complete ? 0 : 1;
}

}  // namespace avz::cli
