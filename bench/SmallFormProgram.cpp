// The second yardstick of the start-up benchmark: the smallest Qt Widgets window with what any sign-in form has, an
// edit field, a ticked check box and a button. It shows what Qt itself needs before such a window appears (the font
// list for the first text, the accessibility bridge for the first change of a control's state).
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(372, 313);
    auto* edit = new QLineEdit(&window);
    edit->setGeometry(29, 104, 314, 24);
    auto* remember = new QCheckBox(QStringLiteral("Remember my credentials"), &window);
    remember->setGeometry(18, 208, 300, 22);
    remember->setChecked(true);
    auto* signIn = new QPushButton(QStringLiteral("Sign in"), &window);
    signIn->setGeometry(18, 242, 337, 55);
    window.show();
    return QApplication::exec();
}
