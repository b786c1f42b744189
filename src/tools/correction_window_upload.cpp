// TForm8: the controls of the correction data upload in the group "Hosei Data" and their handlers, over the
// CorrectionUpload core.
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "tools/correction_window.h"

// The upload's view of the window: Label6, ProgressBar1, "Deg.", "Upload ", the abort request of the
// workbench and its sensor number.
class TForm8::UploadWindow : public avz::CorrectionUploadWindow {
public:
    // Keeps a reference to the window that owns it through m_uploadWindow. Every override reaches
    // the controls through that reference, so the controls must already be built.
    explicit UploadWindow(TForm8& f) : m_f(f) {}

    void setStatusLabel(const std::string& text) override {
        m_f.m_label6->setText(QString::fromStdString(text));
        // repaint draws the label at once instead of on a later event-loop pass, so the new status
        // is visible before control returns to the event loop.
        m_f.m_label6->repaint();
    }
    void setProgressMax(int max) override { m_f.m_progressBar1->setMaximum(max); }
    void setProgress(int position) override { m_f.m_progressBar1->setValue(position); }
    void setDegree(int degree) override { m_f.m_labeledEdit3->setText(QString::number(degree)); }
    void setUploadEnabled(bool enabled) override { m_f.m_button2->setEnabled(enabled); }
    // Shows, raises and activates the window in that order, so a hidden window becomes visible
    // before it is brought to the front.
    void bringToFront() override {
        m_f.show();
        m_f.raise();
        m_f.activateWindow();
    }
    void focusGrid() override { m_f.m_grid->setFocus(); }
    // Returns false while the core does not exist. The core's FormClose raises the request
    // reported here, so closing the window is what asks a running upload to stop.
    bool abortRequested() const override { return m_f.m_workbench && m_f.m_workbench->abortRequested(); }
    void clearAbortRequest() override {
        if (m_f.m_workbench) m_f.m_workbench->clearAbortRequest();
    }
    std::string sensorLetter() const override {
        // Without a core, each part of the sensor number is an empty string.
        return m_f.m_workbench ? m_f.m_workbench->sensorLetter() : "";
    }
    std::string sensorLot() const override { return m_f.m_workbench ? m_f.m_workbench->sensorLot() : ""; }
    std::string sensorSerial() const override {
        return m_f.m_workbench ? m_f.m_workbench->sensorSerial() : "";
    }

private:
    TForm8& m_f;
};

// Adds Upload, the four step buttons, Label6, ProgressBar1 and the Deg. field to group from top to
// bottom, and sets the members that UploadWindow writes to.
void TForm8::buildUploadControls(QLayout* group) {
    m_button2 = new QPushButton("Upload ");
    m_button2->setObjectName("Button2");
    connect(m_button2, &QPushButton::clicked, this, &TForm8::Button2Click);
    group->addWidget(m_button2);

    auto* steps = new QHBoxLayout;
    steps->setSpacing(2);
    // Member-function pointers in button order, so step s + 1 gets Button(s + 8) and that button's
    // own handler; for s = 0, button "1" becomes Button8 and calls Button8Click.
    void (TForm8::*handlers[])() = {&TForm8::Button8Click, &TForm8::Button9Click, &TForm8::Button10Click,
                                    &TForm8::Button11Click};
    for (int s = 0; s < 4; ++s) {
        auto* b = new QPushButton(QString::number(s + 1));
        b->setObjectName(QString("Button%1").arg(s + 8));
        b->setMaximumWidth(32);
        connect(b, &QPushButton::clicked, this, handlers[s]);
        steps->addWidget(b);
        m_uploadSteps[static_cast<std::size_t>(s)] = b;
    }
    auto* stepsBox = new QWidget;
    stepsBox->setLayout(steps);
    steps->setContentsMargins(0, 0, 0, 0);
    group->addWidget(stepsBox);

    m_label6 = new QLabel(avz::kUploadLabelStart);
    m_label6->setObjectName("Label6");
    group->addWidget(m_label6);
    m_progressBar1 = new QProgressBar;
    m_progressBar1->setObjectName("ProgressBar1");
    // Runs from 0 to 100 until the upload calls setProgressMax.
    m_progressBar1->setRange(0, 100);
    m_progressBar1->setValue(0);
    m_progressBar1->setTextVisible(false);
    group->addWidget(m_progressBar1);

    auto* degreeRow = new QHBoxLayout;
    degreeRow->setContentsMargins(0, 0, 0, 0);
    degreeRow->addWidget(new QLabel("Deg."));
    m_labeledEdit3 = new QLineEdit;
    m_labeledEdit3->setObjectName("LabeledEdit3");
    m_labeledEdit3->setMaximumWidth(48);
    degreeRow->addWidget(m_labeledEdit3);
    degreeRow->addStretch(1);
    auto* degreeBox = new QWidget;
    degreeBox->setLayout(degreeRow);
    group->addWidget(degreeBox);
}

void TForm8::attachUpload() {
    // Without an upload link, a Pump or Dialogs no upload is made, and Button2 to Button11 then
    // ignore their clicks.
    if (!m_links.uploadLink || !m_pump || !m_dialogs) return;
    // The view is created first because CorrectionUpload is constructed with a reference to it.
    m_uploadWindow = std::make_shared<UploadWindow>(*this);
    m_upload =
        std::make_unique<avz::CorrectionUpload>(*m_pump, *m_dialogs, *m_links.uploadLink, *m_uploadWindow);
}

void TForm8::Button2Click() {
    if (!m_upload) return;
    // A fresh spreadsheet is made for each click and destroyed when this handler returns.
    const std::unique_ptr<avz::Spreadsheet> sheet = newSpreadsheet();
    m_upload->Button2Click(*sheet);
}

void TForm8::Button8Click() {
    if (m_upload) m_upload->Button8Click();
}

void TForm8::Button9Click() {
    if (m_upload) m_upload->Button9Click();
}

void TForm8::Button10Click() {
    if (m_upload) m_upload->Button10Click();
}

void TForm8::Button11Click() {
    if (m_upload) m_upload->Button11Click();
}
