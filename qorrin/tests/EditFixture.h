#pragma once

#include "common/globals.h"
#include "common/tests/printers.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/screen.h"
#include "qorrin/mProgramSettings.h"
#include "qorrin/tests/QorrinFixture.h"

#include <functional>

namespace orvane::test {

// Qorrin on small documents of its own: a start menu with a submenu inside a
// submenu, a directory menu of two items, and two extended-command files.
class QorrinEditFixture : public QorrinFixture {
protected:
    void SetUp() override
    {
        QorrinFixture::SetUp();
        putHostFile(kStartMenu);
        put(QStringLiteral("TC\\usercmd.ini"), "[em_bravo]\r\ncmd=bravo.exe\r\nmenu=Bravo tip\r\n"
                                              "[em_alpha]\r\ncmd=alpha.exe\r\nmenu=\r\nx-kept=1\r\n");
        put(QStringLiteral("TC\\Language\\WCMD_ENG.INI"), "[em_Extended_Command_4]\r\ncmd=charlie.exe\r\n");
        m_previousBeep = platform::ui::setBeepHandler([this] { ++beeps; });
    }

    void TearDown() override
    {
        platform::ui::setBeepHandler(m_previousBeep);
        qorrin::Settings = qorrin::ProgramSettings();
        QorrinFixture::TearDown();
    }

    // The host settings file with these menu sections.
    void putHostFile(const QByteArray& sections)
    {
        put(QStringLiteral("TC\\wincmd.ini"), "[Configuration]\r\nMainMenu=WCMD_ENG.MNU\r\n" + sections);
    }

    void startIn(int mode)
    {
        start({QString::fromLatin1(mode == 1 ? "/s" : mode == 2 ? "/d" : "/e")});
        w = window();
        ASSERT_NE(w, nullptr);
        w->ProgramFile = QStringLiteral("C:\\Prog\\Qorrin");
        // The item pictures by their keys, so that the classification's choice shows.
        if (!w->TreeView1->imageList()) {
            auto* images = new platform::ui::ImageList(w, 16);
            for (int i = 1; i <= 8; ++i) {
                QPixmap blank(16, 16);
                blank.fill(Qt::transparent);
                images->add(QStringLiteral("i%1").arg(i), blank);
            }
            w->TreeView1->setImageList(images);
        }
    }

    // The first item with this caption (a separator is "-").
    platform::ui::Node node(const QString& caption) const
    {
        for (const platform::ui::Node& n : w->TreeView1->nodes())
            if (textOf(n) == caption)
                return n;
        ADD_FAILURE() << "no item " << caption.toStdString();
        return {};
    }

    void select(const QString& caption) { w->ClickNode(caption == QLatin1String("root") ? w->Document()->mtvRootNode : node(caption)); }

    qorrin::MenuItemRecord& record(const platform::ui::Node& n) const
    {
        qorrin::MenuDocument* doc = w->Document();
        return doc->MenuItems[doc->FindItemIndex(n->key())];
    }
    qorrin::MenuItemRecord& selectedRecord() const { return record(w->Document()->mtvSelectedNode); }

    QString selectedText() const { return textOf(w->Document()->mtvSelectedNode); }

    // The tree below the root: items joined by " | ", a menu's items in
    // brackets after its caption, separators as "-".
    QString shape(const platform::ui::Node& menu = {}) const
    {
        const platform::ui::Node from = menu ? menu : w->Document()->mtvRootNode;
        QStringList items;
        for (platform::ui::Node n = from->child(); n; n = n->next()) {
            const bool isMenu = n->tag().toString() == QLatin1String("t3");
            items << textOf(n) + (isMenu ? QLatin1Char('[') + shape(n) + QLatin1Char(']') : QString());
        }
        return items.join(QStringLiteral(" | "));
    }

    static QString textOf(const platform::ui::Node& n)
    {
        if (!n)
            return QStringLiteral("(none)");
        return n->tag().toString() == QLatin1String("t1") ? QStringLiteral("-") : n->text();
    }

    // A record's value, "(absent)" when it has none.
    static QString shown(const QString& value) { return IsDataNotFound(value) ? QStringLiteral("(absent)") : value; }

    int lines() const { return w->Document()->mlngMenuLineCount; }

    // Alpha | Tools[Calc | Deep[Inner] | Base] | - | Zulu: ten menu lines.
    static constexpr const char* kStartMenu =
        "[user]\r\nmenu1=Alpha\r\ncmd1=alpha.exe\r\nmenu2=-Tools\r\nmenu3=Calc\r\ncmd3=calc.exe /x\r\n"
        "menu4=-Deep\r\nmenu5=Inner\r\ncmd5=inner.exe\r\nmenu6=--\r\nmenu7=Base\r\ncmd7=%Commander_Path%\\tools\\x.exe\r\n"
        "menu8=--\r\nmenu9=-\r\nmenu10=Zulu\r\ncmd10=cd C:\\Zulu\r\npath10=C:\\Zulu\r\niconic10=1\r\n"
        "[DirMenu]\r\nmenu1=Home\r\ncmd1=cd C:\\Home\r\nmenu2=-\r\n";

    qorrin::frmMain* w = nullptr;
    int beeps = 0;

private:
    std::function<void()> m_previousBeep;
};

} // namespace orvane::test
