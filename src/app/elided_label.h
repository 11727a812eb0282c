// A status-bar panel that takes whatever width is left: it shows as much of its text as fits,
// ending in an ellipsis, and carries the whole text as its tool tip.
#pragma once

#include <QLabel>
#include <QString>

namespace pv {

class TElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit TElidedLabel(QWidget* parent = nullptr);

    /// The whole text; what shows is that text elided to the width.
    void SetFullText(const QString& text);
    /// A text that shows (elided to the width) and a longer one for the tool tip.
    void SetFullText(const QString& text, const QString& toolTip);
    const QString& FullText() const { return full_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Elide();
    QString full_;
};

} // namespace pv
