#pragma once

#include "drusk/tests/DruskWindowFixture.h"

namespace drusk::test {

// A small catalogue: two categories with a comment before each, a command
// whose name has a digit, one whose code is no number, and the closing
// category of commands with parameters.
inline const QByteArray kCatalogue = "; Test commands\r\n"
                                     "[_____File_____]=0\r\n"
                                     "cm_Copy=3101;Copy files\r\n"
                                     "cm_Delete=908;Delete files\r\n"
                                     "cm_Zip=508;Pack files\r\n"
                                     "; view commands follow\r\n"
                                     "[_____View_____]=0\r\n"
                                     "cm_2Panels=2001;Two panels\r\n"
                                     "cm_Brief=301;Brief view\r\n"
                                     "cm_Odd=x12;Odd code\r\n"
                                     "[_____Params_____]=0\r\n"
                                     "cd \\=-1;Change to the root\r\n";

// A top-level caption with "&" and a hotkey part; a nested menu whose caption
// begins with "T" (so its path holds "\T"); cm_Copy twice; a user command, an
// unknown command, an empty menu.
inline const QByteArray kMenu = "POPUP \"&File\\tAlt+F\"\r\n"
                                "    MENUITEM \"&Copy\\tF5\", cm_Copy\r\n"
                                "    MENUITEM SEPARATOR\r\n"
                                "    POPUP \"&Tools\"\r\n"
                                "        MENUITEM \"&Zip it\", cm_Zip\r\n"
                                "        MENUITEM \"Copy &again\", cm_Copy\r\n"
                                "    END_POPUP\r\n"
                                "    MENUITEM \"&Notes\", em_notes\r\n"
                                "    MENUITEM \"&Unknown\", cm_NotThere\r\n"
                                "END_POPUP\r\n"
                                "POPUP \"&Empty\"\r\n"
                                "END_POPUP\r\n"
                                "POPUP \"&View\"\r\n"
                                "    MENUITEM \"Two &panels\", cm_2Panels\r\n"
                                "END_POPUP\r\n";

// Drusk on the example host with the small catalogue as the host's command
// list and the small menu at m_menu.
class DruskSmallMenuTest : public DruskWindowTest {
protected:
    void SetUp() override
    {
        DruskWindowTest::SetUp();
        put(QStringLiteral("TC\\TOTALCMD.INC"), kCatalogue);
        m_menu = put(QStringLiteral("Menus\\small.mnu"), kMenu);
    }

    QString m_menu;
};

} // namespace drusk::test
