// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// What a screen reader learns about each window of the program: the role and name of every
// control, read through Qt's accessibility, the same tree that Qt hands on to at-spi.
#include <QAccessible>
#include <QAccessibleInterface>
#include <QDialog>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "About.h"
#include "Application.h"
#include "Image.h"
#include "Label.h"
#include "MessageDialogs.h"
#include "Setini.h"
#include "TForm1.h"
#include "Texts.h"

namespace {

// Qt's own composite controls (a text box with its scroll bars) describe their insides
// themselves; the tree is read down to them.
bool OwnInsides(QAccessible::Role role) {
    return role == QAccessible::EditableText;
}

// One line per control that is on screen: indentation for depth, the role's number, the name.
void Flatten(QAccessibleInterface* node, int depth, QStringList& lines) {
    if (node->state().invisible) {
        return;
    }
    lines << QStringLiteral("%1%2 %3")
                 .arg(QString(depth * 2, QLatin1Char(' ')))
                 .arg(node->role(), 0, 16)
                 .arg(node->text(QAccessible::Name));
    if (OwnInsides(node->role())) {
        return;
    }
    for (int i = 0; i < node->childCount(); ++i) {
        Flatten(node->child(i), depth + 1, lines);
    }
}

QString Line(int depth, QAccessible::Role role, const QString& name) {
    return QStringLiteral("%1%2 %3")
        .arg(QString(depth * 2, QLatin1Char(' ')))
        .arg(role, 0, 16)
        .arg(name);
}

// Roles that may go without a name: containers that only hold or frame named controls, and the
// pieces of Qt's own controls (a drop-down under its named menu item, a separator, a scroll bar).
bool MayBeUnnamed(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Client:
    case QAccessible::Grouping:
    case QAccessible::MenuBar:
    case QAccessible::PopupMenu:
    case QAccessible::Separator:
    case QAccessible::ScrollBar:
        return true;
    default:
        return false;
    }
}

// Every control of the tree that needs a name and has none; hidden ones too, except a control
// that is not there at all (the plain box's empty icon).
void Unnamed(QAccessibleInterface* node, QStringList& found) {
    const QWidget* widget = qobject_cast<QWidget*>(node->object());
    if (widget != nullptr && widget->isHidden() && !qobject_cast<const QMenu*>(widget)) {
        return;
    }
    if (!MayBeUnnamed(node->role()) && node->text(QAccessible::Name).isEmpty()) {
        found << QStringLiteral("%1 (role %2)")
                     .arg(node->object() != nullptr ? node->object()->objectName() : QString())
                     .arg(node->role(), 0, 16);
    }
    for (int i = 0; i < node->childCount(); ++i) {
        Unnamed(node->child(i), found);
    }
}

QStringList ShownTree(QWidget* window) {
    QStringList lines;
    Flatten(QAccessible::queryAccessibleInterface(window), 0, lines);
    return lines;
}

QStringList UnnamedIn(QWidget* window) {
    QStringList found;
    Unnamed(QAccessible::queryAccessibleInterface(window), found);
    return found;
}

// Reads the next message box while it is open, then closes it.
void ReadNextBox(std::function<void(QWidget*)> read) {
    QTimer::singleShot(0, [read] {
        QWidget* box = QApplication::activeModalWidget();
        if (box == nullptr || !box->isVisible()) {
            ReadNextBox(read);
            return;
        }
        read(box);
        static_cast<QDialog*>(box)->done(0);
    });
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    // Each window's tree as a screen reader walks it, and no control in it without a name.
    void windows_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("main window")
            << "TForm1"
            << QStringList{
                   Line(0, QAccessible::Window, QStringLiteral("Lorvane (главное меню)")),
                   Line(1, QAccessible::Client, {}),
                   // The panel only frames the picture.
                   Line(2, QAccessible::Grouping, {}),
                   Line(3, QAccessible::Graphic, QStringLiteral("Картинка дня")),
                   Line(1, QAccessible::MenuBar, {}),
                   Line(2, QAccessible::MenuItem, QStringLiteral("Работа")),
                   Line(2, QAccessible::MenuItem, QStringLiteral("Справочники")),
                   Line(2, QAccessible::MenuItem, QStringLiteral("Настройка")),
                   Line(2, QAccessible::MenuItem, QStringLiteral("?")),
               };
        const TAboutBox about;
        const QString copyright = about.Copyright->Caption();
        const QString contact = about.Label1->Caption();
        QVERIFY(!copyright.isEmpty());
        QTest::newRow("About box")
            << "TAboutBox"
            << QStringList{
                   Line(0, QAccessible::Dialog, QStringLiteral("Краткая информация")),
                   Line(1, QAccessible::Grouping, QStringLiteral("Сведения о программе")),
                   Line(2, QAccessible::Graphic, QStringLiteral("Значок программы")),
                   Line(2, QAccessible::StaticText, QStringLiteral("Lorvane")),
                   Line(2, QAccessible::StaticText, QStringLiteral("Версия  1.01  от  02.11.98")),
                   Line(2, QAccessible::StaticText, copyright),
                   Line(2, QAccessible::StaticText,
                        QStringLiteral("Программа использует средства BDE (IDAPI) в процессе "
                                       "работы с Базой Данных. Для импорта MIDI-файлов можно "
                                       "использовать Drag and Drop.")),
                   Line(2, QAccessible::StaticText, contact),
                   Line(2, QAccessible::StaticText, contact),
                   Line(1, QAccessible::Button, QStringLiteral("OK")),
               };
        QTest::newRow("settings editor")
            << "TDlgSetINI"
            << QStringList{
                   Line(0, QAccessible::Dialog, QStringLiteral("Настройка INI-файла")),
                   Line(1, QAccessible::Button, QStringLiteral("OK")),
                   Line(1, QAccessible::Button, QStringLiteral("Cancel")),
                   Line(1, QAccessible::EditableText, QStringLiteral("Содержимое файла настроек")),
                   Line(1, QAccessible::EditableText, QStringLiteral("Имя файла настроек")),
               };
    }

    void windows() {
        QFETCH(QString, window);
        QFETCH(QStringList, expected);
        std::unique_ptr<QWidget> shown;
        if (window == "TForm1") {
            shown = std::make_unique<TForm1>();
        } else if (window == "TAboutBox") {
            shown = std::make_unique<TAboutBox>();
        } else {
            shown = std::make_unique<TDlgSetINI>();
        }
        shown->show();
        QCOMPARE(ShownTree(shown.get()), expected);
        QCOMPARE(UnnamedIn(shown.get()), QStringList());
    }

    // The picture's hidden command is told, since nothing on screen shows it.
    void pictureTellsItsHiddenCommand() {
        TForm1 form;
        form.show();
        QVERIFY(QAccessible::queryAccessibleInterface(form.Image1)
                    ->text(QAccessible::Description)
                    .contains(QStringLiteral("Ctrl")));
    }

    void messageBoxes_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("expected");
        const auto box = [](const QString& caption, const QString& icon) {
            QStringList lines = {Line(0, QAccessible::AlertMessage, caption)};
            if (!icon.isEmpty()) {
                lines << Line(1, QAccessible::Graphic, icon);
            }
            lines << Line(1, QAccessible::StaticText, QStringLiteral("Message text."))
                  << Line(1, QAccessible::Grouping, {})
                  << Line(2, QAccessible::Button, QStringLiteral("OK"));
            return lines;
        };
        QTest::newRow("error") << 0 << box(QStringLiteral("Error"), QStringLiteral("Ошибка"));
        QTest::newRow("information")
            << 1 << box(QStringLiteral("Information"), QStringLiteral("Информация"));
        QTest::newRow("plain") << 2 << box(QStringLiteral("AccessibilityTest"), {});
        QTest::newRow("platform error box")
            << 3 << box(QStringLiteral("Lorvane (главное меню)"), QStringLiteral("Ошибка"));
    }

    void messageBoxes() {
        QFETCH(int, kind);
        QFETCH(QStringList, expected);
        QStringList tree;
        QStringList unnamed;
        ReadNextBox([&](QWidget* box) {
            tree = ShownTree(box);
            unnamed = UnnamedIn(box);
        });
        // The platform error box adds the period itself.
        const std::string text = kind == 3 ? "Message text" : "Message text.";
        switch (kind) {
        case 0:
            MessageDlg(text, TMsgDlgType::mtError);
            break;
        case 1:
            MessageDlg(text, TMsgDlgType::mtInformation);
            break;
        case 2:
            ShowMessage(text);
            break;
        default:
            ShowErrorBox(text);
            break;
        }
        QCOMPARE(tree, expected);
        QCOMPARE(unnamed, QStringList());
    }
};

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    application.SetTitle(Texts::ApplicationTitle());
    AccessibilityTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "AccessibilityTest.moc"
