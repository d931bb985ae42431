// Named bitmaps, containers, maps, image lists and the named colours.
#include <algorithm>
#include <cstdlib>
#include <fstream>

#include <wx/filename.h>
#include <wx/textfile.h>

#include "advBitmap.h"
#include "advColour.h"
#include "testSupport.h"
#include "testTempFolder.h"
#include "widgetTestSupport.h"

using advBitmaps = WidgetTest;

// Exercises the path from a picture's name to a usable bitmap: the name is resolved under the
// resource folder, or answered by the desktop theme when that is switched on, then loaded and, if
// asked, rescaled. The container, the map and the XML image lists are checked for how they store
// such bitmaps and what they answer for unknown keys or positions. The theme switch is shared
// static state, so the case that compares theme and file pictures sets it explicitly before each
// load. Named colours are looked up in both directions at the end.
TEST_F(advBitmaps, NamesResolveUnderTheResourceFolder)
{
    struct Case
    {
        const char* name;
        const char* path;
    };
    // The name already under ./res/ and the one with a leading slash come back unchanged.
    // Backslashes and drive letters have no special meaning, so those names get the prefix like
    // any plain one.
    const Case cases[] = {
        {"32x32_config.png", "./res/32x32_config.png"},
        {"./res/vpe32x32_preview.png", "./res/vpe32x32_preview.png"},
        {"/tmp/a.png", "/tmp/a.png"},
        {"C:\\a.png", "./res/C:\\a.png"},
        {"\\a.png", "./res/\\a.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(advBitmap::ResolveName(c.name), c.path);

    EXPECT_TRUE(advBitmap("32x32_config.png", wxBITMAP_TYPE_PNG).IsOk());
    EXPECT_TRUE(advBitmap("./res/vpe32x32_preview.png", wxBITMAP_TYPE_PNG).IsOk());
    EXPECT_FALSE(advBitmap("absent_picture.png", wxBITMAP_TYPE_PNG).IsOk());
    EXPECT_FALSE(advBitmap("/absent/picture.png", wxBITMAP_TYPE_PNG).IsOk());
}

namespace
{
// Compares the colour bytes only; transparency is held apart in wxImage and does not count here.
bool SamePixels(const wxBitmap& a, const wxBitmap& b)
{
    const wxImage first = a.ConvertToImage();
    const wxImage second = b.ConvertToImage();
    // Must come before the comparison, because std::equal reads as many bytes from the second
    // image as the first one has.
    if (first.GetSize() != second.GetSize())
        return false;
    const size_t bytes = static_cast<size_t>(first.GetWidth()) * first.GetHeight() * 3;
    return std::equal(first.GetData(), first.GetData() + bytes, second.GetData());
}
} // namespace

TEST_F(advBitmaps, TheDesktopThemeComesFirstAndTheResourceFileStandsIn)
{
    // The test display's theme has "document-save": the name's size, another
    // picture than the resource file's.
    const bool previous = advBitmap::SetUseTheme(false);
    // Loaded while the theme is off, so that these two hold the resource files' own pictures to
    // compare with later.
    const advBitmap file("32x32_save.png", wxBITMAP_TYPE_PNG);
    const advBitmap fileLogo("32x32_zdpl.png", wxBITMAP_TYPE_PNG);
    advBitmap::SetUseTheme(true);
    const advBitmap themed("32x32_save.png", wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(file.IsOk() && themed.IsOk());
    EXPECT_EQ(themed.GetSize(), wxSize(32, 32));
    EXPECT_FALSE(SamePixels(themed, file));
    // The size is taken from the front of the name: the same picture name with 16x16 gives the
    // smaller one.
    EXPECT_EQ(advBitmap("16x16_save.png", wxBITMAP_TYPE_PNG).GetSize(), wxSize(16, 16));
    // "preferences-system-devices" is drawn in its one-colour form only: that form stands.
    advBitmap::SetUseTheme(false);
    const advBitmap fileAbout("32x32_link.png", wxBITMAP_TYPE_PNG);
    advBitmap::SetUseTheme(true);
    const advBitmap about("32x32_link.png", wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(fileAbout.IsOk() && about.IsOk());
    EXPECT_EQ(about.GetSize(), wxSize(32, 32));
    EXPECT_FALSE(SamePixels(about, fileAbout));
    // A logo has no theme picture: its file.
    const advBitmap logo("32x32_zdpl.png", wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(logo.IsOk());
    EXPECT_TRUE(SamePixels(logo, fileLogo));

    // A menu or tool naming a missing picture gets the default one at its
    // size; a plain load stays invalid.
    EXPECT_FALSE(advBitmap("32x32_absent_picture.png", wxBITMAP_TYPE_PNG).IsOk());
    const advBitmap missing = advBitmap::Icon("32x32_absent_picture.png");
    ASSERT_TRUE(missing.IsOk());
    EXPECT_EQ(missing.GetSize(), wxSize(32, 32));
    // Without a size at the front of the name, the default picture comes at 16x16.
    EXPECT_EQ(advBitmap::Icon("absent").GetSize(), wxSize(16, 16));
    advBitmap::SetUseTheme(previous);
}

TEST_F(advBitmaps, Rescaling)
{
    advBitmap small("16x16_list.png", wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(small.IsOk());
    // A copied wxBitmap shares its data with the source, and IsSameAs compares that shared data.
    // The check after the first Rescale therefore proves that asking for the present size leaves
    // the bitmap untouched rather than building an equal one.
    const wxBitmap before = small;
    EXPECT_TRUE(advBitmap::Rescale(small, 16, 16));
    EXPECT_TRUE(small.IsSameAs(before));
    EXPECT_TRUE(advBitmap::Rescale(small, 32, 32));
    EXPECT_EQ(small.GetSize(), wxSize(32, 32));
    EXPECT_EQ(advBitmap("16x16_list.png", wxBITMAP_TYPE_PNG, 24, 24).GetSize(), wxSize(24, 24));

    AssertCounter asserts;
    wxBitmap invalid;
    // An invalid bitmap is refused with one assert and a false result.
    EXPECT_FALSE(advBitmap::Rescale(invalid, 8, 8));
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_FALSE(advBitmap("absent_picture.png", wxBITMAP_TYPE_PNG, 8, 8).IsOk());
}

TEST_F(advBitmaps, ContainerAndMap)
{
    advBitmapContainer container;
    const wxBitmap picture(8, 8);
    // Four different margins, so that two of them swapped on the way in or out would show.
    container.Add(picture, wxALIGN_RIGHT, wxALIGN_BOTTOM, 1, 2, 3, 4);
    // The short form stands for centred alignment and zero margins, as read back below.
    container.Add(picture);
    ASSERT_EQ(container.GetCount(), 2);
    wxBitmap bitmap;
    int h = 0, v = 0, left = 0, top = 0, right = 0, bottom = 0;
    ASSERT_TRUE(container.Get(0, bitmap, h, v, left, top, right, bottom));
    EXPECT_EQ(h, wxALIGN_RIGHT);
    EXPECT_EQ(v, wxALIGN_BOTTOM);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(top, 2);
    EXPECT_EQ(right, 3);
    EXPECT_EQ(bottom, 4);
    EXPECT_EQ(container.GetItem(0)->marginRight, 3);
    EXPECT_TRUE(bitmap.IsSameAs(picture));
    ASSERT_TRUE(container.Get(1, bitmap, h, v, left, top, right, bottom));
    EXPECT_EQ(h, wxALIGN_CENTER);
    EXPECT_EQ(left + top + right + bottom, 0);
    // Valid positions run from 0 to the count less one; with two items, -1 and 2 are both refused.
    EXPECT_FALSE(container.Get(-1, bitmap, h, v, left, top, right, bottom));
    EXPECT_FALSE(container.Get(2, bitmap, h, v, left, top, right, bottom));
    EXPECT_FALSE(container.RemoveAt(2));
    EXPECT_TRUE(container.RemoveAt(0));
    EXPECT_EQ(container.GetCount(), 1);
    container.Clear();
    EXPECT_EQ(container.GetCount(), 0);

    advMapBitmap map;
    AssertCounter asserts;
    // A null bitmap is refused with an assert and leaves no entry behind.
    EXPECT_FALSE(map.Add("a", nullptr));
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_TRUE(map.Add("a", new wxBitmap(4, 4)));
    // Adding under a key already in use succeeds and replaces the bitmap: the width read back is
    // 6, not 4. Keys are case-sensitive, so "A" finds nothing.
    EXPECT_TRUE(map.Add("a", new wxBitmap(6, 6)));
    ASSERT_TRUE(map.Get("a"));
    EXPECT_EQ(map.Get("a")->GetWidth(), 6);
    EXPECT_EQ(map.Get("A"), nullptr);
    EXPECT_TRUE(map.Remove("a"));
    EXPECT_FALSE(map.Remove("a"));
}

TEST_F(advBitmaps, ImageListsOfTheResourceFile)
{
    advBitmapList seasons;
    // The arguments are the file, the list's name, the attribute holding the picture's name, and
    // the size wanted. The tag of each child element becomes the key for Get.
    ASSERT_TRUE(seasons.Load("./res/res.xml", "saison", "image", 16, 16));
    EXPECT_EQ(seasons.GetCount(), 2);
    ASSERT_TRUE(seasons.Get("ok"));
    EXPECT_TRUE(seasons.Get("ok")->IsOk());
    EXPECT_EQ(seasons.Get("ko")->GetSize(), wxSize(16, 16));
    EXPECT_EQ(seasons.Get("OK"), nullptr);

    advBitmapList activities;
    ASSERT_TRUE(activities.Load("./res/res.xml", "ACTIVITE", "image", 16, 16));
    for (const char* code : {"ALP", "FOND", "BIATH", "SAUT", "CN", "ROL", "FS", "SB", "TM", "SS", "QRX"})
    {
        ASSERT_TRUE(activities.Get(code)) << code;
        EXPECT_TRUE(activities.Get(code)->IsOk()) << code;
    }
    advBitmapList clubs;
    EXPECT_TRUE(clubs.Load("./res/res.xml", "code_gestion_club_qrx", "image", 16, 16));

    advBitmapList missing;
    // An unknown list name and an absent file both make Load return false, and the list stays
    // empty.
    EXPECT_FALSE(missing.Load("./res/res.xml", "absente", "image", 16, 16));
    EXPECT_FALSE(missing.Load("./res/absent.xml", "saison", "image", 16, 16));
    EXPECT_EQ(missing.GetCount(), 0);
    EXPECT_EQ(missing.Get("ok"), nullptr);

    // The later of two same-named entries stays; a missing picture still
    // makes an entry; a child without the attribute makes none.
    TempFolder folder;
    const wxString file = folder.File("list.xml");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before Load reads it.
    std::ofstream(file.utf8_string()) << "<root><image_list name='l'>"
                                         "<a image='16x16_list.png'/><a image='32x32_config.png'/>"
                                         "<b image='absent_picture.png'/><c other='16x16_list.png'/>"
                                         "</image_list></root>";
    advBitmapList list;
    ASSERT_TRUE(list.Load(file, "l", "image", 20, 20));
    // Four children make two entries: both "a" elements share one key, "b" counts despite its
    // missing picture, and "c" has no image attribute.
    EXPECT_EQ(list.GetCount(), 2);
    ASSERT_TRUE(list.Get("a") && list.Get("b"));
    EXPECT_TRUE(list.Get("a")->IsOk());
    // The pointer is not null but the bitmap is invalid, so a user of a list has to check both.
    EXPECT_FALSE(list.Get("b")->IsOk());
    EXPECT_EQ(list.Get("c"), nullptr);
}

TEST_F(advBitmaps, EveryPictureTheWindowsNameLoads)
{
    // The list of names lies in the source tree, which the test finds only through this variable;
    // without it the case is skipped, not failed.
    const char* source = std::getenv("RT_SOURCE_DIR");
    if (!source)
        GTEST_SKIP() << "RT_SOURCE_DIR is not set";
    wxTextFile names(wxString(source) + "/scripts/icon-names.txt");
    ASSERT_TRUE(names.Open());
    int count = 0;
    for (wxString line = names.GetFirstLine(); !names.Eof(); line = names.GetNextLine())
    {
        // Trims the right end, then the left, so that indented comments and lines of blanks are
        // skipped too.
        line.Trim().Trim(false);
        if (line.empty() || line.StartsWith("#"))
            continue;
        ++count;
        // An EXPECT rather than an ASSERT, so one run reports every name that fails to load.
        EXPECT_TRUE(advBitmap(line, wxBITMAP_TYPE_PNG).IsOk()) << line;
    }
    // Keeps an emptied or cut list from passing with hardly anything checked.
    EXPECT_GT(count, 200);
}

TEST_F(advBitmaps, NamedColours)
{
    struct Case
    {
        const char* name;
        unsigned char r, g, b;
    };
    const Case cases[] = {{"Red", 192, 0, 0},    {"LtRed", 255, 0, 0},      {"Yellow", 242, 242, 0},
                          {"Gray", 192, 192, 192}, {"DkGray", 128, 128, 128}, {"LtLtBlue", 0, 160, 255},
                          {"brown", 128, 80, 0},   {"MAGENTA", 255, 0, 255}};
    for (const Case& c : cases)
    {
        wxColour colour;
        ASSERT_TRUE(advColour::FromName(c.name, colour)) << c.name;
        EXPECT_EQ(colour, wxColour(c.r, c.g, c.b)) << c.name;
        EXPECT_EQ(colour.Alpha(), wxALPHA_OPAQUE);
    }
    EXPECT_EQ(std::size(advColour::kNamed), 30u);
    EXPECT_EQ(advColour::ToName(advColour::Olive), "Olive");
    // The lookup goes by value: pure red is "LtRed", since "Red" stands for 192, 0, 0.
    EXPECT_EQ(advColour::ToName(wxColour(255, 0, 0)), "LtRed");
    // Pink exists as a constant but has no entry among the names, so neither direction finds it.
    EXPECT_EQ(advColour::ToName(advColour::Pink), "");
    wxColour colour;
    EXPECT_FALSE(advColour::FromName("Pink", colour));
}
