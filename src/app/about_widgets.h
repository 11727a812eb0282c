// Small widgets of the About box: a label that reports clicks (the web link) and a bevel
// drawn as a raised line along the bottom of its frame.
#pragma once

#include <QFrame>
#include <QLabel>

namespace pv {

/// A label that emits clicked() when the left button is pressed and released over it.
class TLinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLinkLabel(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

/// A raised line along the bottom edge of the frame.
class TBevel : public QFrame {
public:
    explicit TBevel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace pv
