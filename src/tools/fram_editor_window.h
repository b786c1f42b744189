// TForm6: the FRAM parameter editor, a tool window that stays on top and shows the FramEditor core.
#pragma once

#include <QTableWidget>
#include <QWidget>

#include "tools/fram_editor.h"
#include "ui/window_settings.h"

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

// StringGrid1: a table whose cell selection is reported after an open cell editor has handed its text over.
class FramGrid : public QTableWidget {
    Q_OBJECT

public:
    FramGrid(int rows, int columns, QWidget* parent) : QTableWidget(rows, columns, parent) {}

signals:
    void cellSelected();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
};

class TForm6 : public QWidget {
    Q_OBJECT

public:
    static constexpr int kCellWidth = 40;
    static constexpr int kCellHeight = 20;

    explicit TForm6(QWidget* parent = nullptr);

    void FormCreate(const avz::SettingsStore& store, int mainClientWidth, int mainClientHeight);
    avz::WindowSettings currentSettings() const;

    avz::FramEditor& editor() { return m_editor; }
    const avz::FramEditor& editor() const { return m_editor; }
    // "No block" (false): Write disabled until the next read. The dispatcher and the port handlers call it.
    void setWriteEnabled(bool enabled);
    bool writeEnabled() const;

    FramGrid* grid() const { return m_grid; }
    QPushButton* readButton() const { return m_read; }
    QPushButton* writeButton() const { return m_write; }
    QToolButton* presetButton(int number) const;  // 1 "調整前", 2 "補正前", 3 "出荷時"
    QCheckBox* distBox() const { return m_dist; }
    QCheckBox* levelBox() const { return m_level; }
    QCheckBox* agcBox() const { return m_agc; }
    QLabel* helpLabel() const { return m_help; }
    // The grid's text colour as drawn.
    QColor textColour() const;

public slots:
    void Button1Click();
    void Button2Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void StringGrid1SelectCell();
    // x, y in the grid's viewport.
    void StringGrid1MouseMove(int x, int y);
    void Panel1MouseMove();
    void Button1MouseMove();
    void Button2MouseMove();
    void Label1MouseMove();
    void FormMouseMove();
    void Panel2Click();
    void CheckBox2Click();
    void CheckBox3Click();
    void CheckBox4Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void cellEdited(QTableWidgetItem* item);

    avz::WindowSettings m_settings = avz::defaultWindowSettings(avz::WindowKind::Fram);
    avz::FramEditor m_editor;
    FramGrid* m_grid;
    QLabel* m_help;
    QFrame* m_panel1;
    QFrame* m_panel2;
    QPushButton* m_read;
    QPushButton* m_write;
    QToolButton* m_presets[3];
    QCheckBox* m_dist;
    QCheckBox* m_level;
    QCheckBox* m_agc;
    bool m_refreshing = false;
};
