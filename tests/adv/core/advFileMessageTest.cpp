// The file sink: type prefixes, CR LF line ends, plain lines for AddLines,
// and a sink over a file that does not open.
#include <string>

#include <wx/log.h>

#include <gtest/gtest.h>

#include "advFileMessage.h"
#include "testSupport.h"
#include "testTempFolder.h"

namespace
{
wxArrayString Lines(std::initializer_list<const char*> texts)
{
    wxArrayString lines;
    for (const char* text : texts)
        lines.Add(text);
    return lines;
}
} // namespace

TEST(FileMessage, WritesPrefixesAndCrLf)
{
    TempFolder folder;
    const wxString path = folder.File("messages.txt");
    {
        // The sink lives in this inner block so that it is destroyed before the file is read back.
        advFileMessage sink(path, wxFONTENCODING_CP1252);
        ASSERT_TRUE(sink.IsOpened());
        sink.AddLineInfo("x");
        sink.AddLineSuccess("ok");
        sink.AddLineWarning("w");
        sink.AddLineError("e");
        sink.AddLine("plain", advMESSAGE_PLAIN);
        // Type 7 is none of the known types and is written without a prefix, like a plain line.
        // The encoding given to the sink turns each é into the single byte E9.
        sink.AddLine(wxString::FromUTF8("\xC3\xA9t\xC3\xA9"), 7);
        sink.AddLines(Lines({"a", "b"}));
        EXPECT_TRUE(sink.IsRunning());
        EXPECT_TRUE(sink.GetProgression().empty());
        // Filled beforehand to show that GetLastLine resets both outputs even though it answers
        // false.
        wxString text = "z";
        int type = 9;
        EXPECT_FALSE(sink.GetLastLine(text, type));
        EXPECT_TRUE(text.empty());
        EXPECT_EQ(type, 0);
    }
    EXPECT_EQ(folder.Read("messages.txt"), "[info]x\r\n[success]ok\r\n[warning]w\r\n[error]e\r\nplain\r\n\xE9t\xE9\r\na\r\nb\r\n");
}

TEST(FileMessage, UnopenedFileIgnoresLines)
{
    TempFolder folder;
    AssertCounter asserts;
    wxLogNull quiet;
    // The parent folders do not exist, so opening fails with exactly one assertion. The calls
    // below only have to return without another file being involved.
    advFileMessage sink(folder.path + "/missing/dir/messages.txt", wxFONTENCODING_CP1252);
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_FALSE(sink.IsOpened());
    sink.AddLineError("lost");
    sink.AddLines(Lines({"lost"}));
}
