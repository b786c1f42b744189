// Console answers to the program's questions.
#include "cli/console_dialogs.h"

#include <unistd.h>

#include <cctype>
#include <string>

namespace avz {

// The plain caption prints the text alone; any other gives "[CAPTION] text", one line either way.
std::string messageLine(const std::string& text, const std::string& caption) {
    if (caption == kPlainCaption) return text + "\n";
    return "[" + caption + "] " + text + "\n";
}

void printMessage(std::FILE* f, const std::string& text, const std::string& caption) {
    std::fputs(messageLine(text, caption).c_str(), f);
}

// Gives nothing without a terminal on input; fgets takes at most 1023 characters, so the rest of a
// longer line is left for the next read, and trailing CR and LF are stripped.
std::optional<std::string> ConsoleDialogs::askLine(const std::string& prompt) {
    if (m_in == nullptr || !::isatty(::fileno(m_in))) return std::nullopt;
    std::fprintf(m_out, "%s", prompt.c_str());
    std::fflush(m_out);
    char buf[1024];
    if (std::fgets(buf, sizeof buf, m_in) == nullptr) return std::nullopt;
    std::string line(buf);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

// With --yes a Yes/No question gets Yes and any other question gets Ok; without it the fallback is
// No for a plain Yes/No box and Cancel for the rest.
Answer ConsoleDialogs::message(const std::string& text, const std::string& caption, Buttons buttons, Icon) {
    std::fputs(messageLine(text, caption).c_str(), m_out);
    const bool question = buttons != Buttons::Ok;
    if (!question) return Answer::Ok;
    const bool yesNo = buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel;
    if (m_yes) return yesNo ? Answer::Yes : Answer::Ok;
    const Answer fallback = yesNo && buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    if (m_in == nullptr || !::isatty(::fileno(m_in))) {
        // A script that forgot --yes would otherwise stop after the question with no reason given.
        std::fprintf(m_out, "(answered %s: no terminal; pass --yes to answer %s)\n",
                     fallback == Answer::No ? "No" : "Cancel", yesNo ? "Yes" : "OK");
        return fallback;
    }
    const auto line = askLine(yesNo ? "[y/n] " : "[o(k)/c(ancel)] ");
    if (!line) {
        std::fprintf(m_out, "(answered %s: end of input)\n", fallback == Answer::No ? "No" : "Cancel");
        return fallback;
    }
    // An empty line gives the fallback.
    if (line->empty()) return fallback;
    // Only the first character counts, in either case: "Yes" gives Yes, while "maybe" gives No for
    // a Yes/No box and Cancel for Yes/No/Cancel.
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>((*line)[0])));
    if (yesNo) {
        if (c == 'y') return Answer::Yes;
        if (c == 'n') return Answer::No;
        return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
    // Only an answer starting with 'o' gives Ok; anything else cancels.
    return c == 'o' ? Answer::Ok : Answer::Cancel;
}

// The prompt uses the dialog's title, or "Open" when it has none.
std::optional<std::string> ConsoleDialogs::openFile(const FileDialogSpec& spec) {
    return askLine((spec.title.empty() ? std::string("Open") : spec.title) + " file: ");
}

std::optional<std::string> ConsoleDialogs::saveFile(const FileDialogSpec& spec) {
    return askLine((spec.title.empty() ? std::string("Save") : spec.title) + " as: ");
}

}  // namespace avz
