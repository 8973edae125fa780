#pragma once
// The About box: the program's icon, name and version. Any key that types
// a character, OK, or a click on the frame closes it.

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace guidepost {

class MainWindow;

class AboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit AboutBox(QWidget *parent = nullptr);

    static QString versionText(); // "Version 2.4.1"
    // True for the keys that close the box: those that type a character.
    static bool closesBox(const QKeyEvent &event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QFrame *frame = nullptr;
    QLabel *iconLabel = nullptr;
    QLabel *companyProductLabel = nullptr;
    QLabel *productNameLabel = nullptr;
    QLabel *platformLabel = nullptr;
    QLabel *versionLabel = nullptr;
    QPushButton *okButton = nullptr;
};

// The menu item About.
void setUpAboutBox(MainWindow &form);

} // namespace guidepost
