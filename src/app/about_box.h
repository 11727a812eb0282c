// The About box: name and version, the picture, the copyright line, the credits and the link
// to the project's web site.
#pragma once

#include "go_to_web.h"

#include <QDialog>
#include <QFontMetrics>
#include <QImage>

#include <memory>

namespace Ui {
class TAbout;
}

namespace pv {

/// The picture of the About box, decoded with libjpeg from the program's resources
/// (88 x 72 pixels); a null image when it cannot be decoded.
QImage AboutPicture();

/// `text` with each tab replaced by blanks, enough to bring what follows the tabs into one
/// column after the widest text before a tab, plus two blanks, as `metrics` measures it.
QString AlignedWithBlanks(const QString& text, const QFontMetrics& metrics);

class TAbout : public QDialog {
    Q_OBJECT
public:
    /// Created hidden.
    explicit TAbout(QWidget* parent = nullptr);
    ~TAbout() override;

    /// The link: opens goToWeb's address; whether a browser started is not looked at.
    void onLink();
    /// OK: hides the box.
    void onOk();

    /// Opens the project's web site (Url: the link's text) in a maximised browser window.
    TGoToWeb goToWeb;

protected:
    /// Esc is bound to nothing; Enter acts as OK.
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::TAbout> ui;
};

} // namespace pv
