// The desktop theme's names for the resource pictures.
#include "advIconTheme.h"

#include <gtest/gtest.h>

TEST(advIconTheme, ResourceNamesGiveTheThemesNameAndSize)
{
    struct Case
    {
        const char* picture;
        const char* name;
        int size;
    };
    const Case cases[] = {
        {"16x16_save.png", "document-save", 16},
        {"32x32_quit.png", "application-exit", 32},
        {"16x16_exit.png", "application-exit", 16},
        {"32x32_about.png", "help-about", 32},
        {"16x16_tools.png", "preferences-system", 16},
        {"16x16_printer.png", "printer", 16},
        {"16x16_refresh.png", "view-refresh", 16},
        {"vpe32x32_close.png", "window-close", 32},
        {"24x24_Save.PNG", "document-save", 24},
        // Logos and marks without theme picture keep their file.
        {"32x32_zdpl.png", "", 32},
        {"16x16_korvel.png", "", 16},
        {"16x16_sql.png", "", 16},
        // Paths, odd sizes and other names are never asked.
        {"./res/16x16_save.png", "", 0},
        {"/tmp/16x16_save.png", "", 0},
        {"16x32_save.png", "", 0},
        {"x16_save.png", "", 0},
        {"16x16_.png", "", 0},
        {"16x16_save.jpg", "", 0},
        {"save.png", "", 0},
        {"", "", 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(advIconTheme::NameOf(c.picture), c.name) << c.picture;
        EXPECT_EQ(advIconTheme::SizeOf(c.picture), c.size) << c.picture;
    }
}
