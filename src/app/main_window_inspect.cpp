// TForm1: inspection replies decoded into the waveform inspection's state, the waveform request's inputs for
// the reader, and the correction data record window wired to the seams and to the decoder.
#include "app/main_window.h"
#include "tools/correction_record_window.h"

void TForm1::attachInspection() {
    TForm11* record = m_windows.form11;
    if (!record) return;
    record->attach(m_services.pump, m_services.dialogs, m_services.clock, [this] { return m_menu.hosei; });
    m_inspectionDecoder.setRecord(record->record());
    // The windows go before the main window at the end; no row may be written into a window that is gone.
    connect(record, &QObject::destroyed, this, [this] { m_inspectionDecoder.setRecord(nullptr); });
}

avz::CorrectionRecord* TForm1::correctionRecord() const {
    return m_windows.form11 ? m_windows.form11->record() : nullptr;
}

void TForm1::setInspectionInputs(const avz::InspectionInputs& inputs) {
    m_inspection.inputs = inputs;
    pushReaderInputs();
}

void TForm1::armInspectionRecord() {
    if (m_windows.form11) m_windows.form11->arm(true);
}

void TForm1::inspectionReply(std::string_view text) {
    if (m_inspectionDecoder.decode(text)) emit inspectionDecoded();
}
