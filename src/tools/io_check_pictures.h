// The I/O check window's drawn pictures: a picture per signal in a normal and a larger "ZOOM" set, and the
// round status lamps.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include "link/io_report.h"

namespace avz {

enum class IoSignal { Input, Output, Malfunction };

inline constexpr int kIoPictureSize = 24;
inline constexpr int kIoZoomPictureSize = 48;

// An input as a closed or open contact, an output as a lit or dark lamp, the malfunction signal as a warning
// sign; on is the state a maroon lamp shows.
QPixmap ioSignalPicture(IoSignal signal, bool on, bool zoomed);

QColor ioLampColour(IoLampColour colour);
QColor ioLampOutlineColour(IoLampOutline outline);

// A round lamp with its fill and outline.
class IoLampWidget : public QWidget {
    Q_OBJECT

public:
    explicit IoLampWidget(QWidget* parent = nullptr);
    // An outline of Unchanged keeps the present one.
    void setLamp(const IoLamp& lamp);
    IoLampColour colour() const { return m_colour; }
    IoLampOutline outline() const { return m_outline; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    IoLampColour m_colour = IoLampColour::Red;
    IoLampOutline m_outline = IoLampOutline::Black;
};

}  // namespace avz
