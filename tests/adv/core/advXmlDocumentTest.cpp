/*
 * Exercises advXmlDocument as a tree for settings and layouts: look-ups by slash-separated path,
 * navigation, attributes and contents, and then saving and loading. Many tests parse a short
 * literal with FromText, change the tree, and compare nodes or the order of elements that
 * ChildNames gives. The file tests work in a TempFolder and check what was saved through a second
 * document, the raw bytes or Python's parser. Expected failures are counted or silenced by scope
 * objects declared just ahead of the calls they cover. The application name and the nesting limit
 * belong to the whole process, so AppSettingsName and MaxDepth set them and restore them at the
 * end of their scope.
 */
#include <initializer_list>
#include <string>

#include <wx/app.h>
#include <wx/sstream.h>

#include "advFileTestSupport.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "testMessageLines.h"
#include "testSupport.h"

namespace
{
bool WriteText(const wxString& path, const char* text)
{
    return WriteBytes(path, text);
}

wxString ReadText(const wxString& path)
{
    // FromUTF8 returns an empty string for bytes that are not valid UTF-8, so damaged contents
    // fail a comparison with the expected text.
    return wxString::FromUTF8(ReadBytes(path));
}

advXmlDocument FromText(const char* text)
{
    advXmlDocument doc;
    // EXPECT and not ASSERT, because ASSERT can only be used in functions returning void. When the
    // text does not parse, the failure is recorded and the caller goes on with the document as it
    // is.
    EXPECT_TRUE(doc.LoadFromString(wxString::FromUTF8(text)));
    return doc;
}

// Joins the names of the child elements in document order, as in "edition,option", so that one
// comparison checks both which elements exist and where they stand.
wxString ChildNames(const wxXmlNode* node)
{
    wxString names;
    for (const wxXmlNode* child = advXmlDocument::GetFirstChildElement(node); child;
         child = advXmlDocument::GetNextSiblingElement(child))
        names += (names.empty() ? "" : ",") + child->GetName();
    return names;
}

// The hosts h1 to h3 are unique, so a host tells which profile a look-up returned. "Profile"
// differs from its sibling only in the case of one letter, which separates look-ups with case from
// those without.
const char* kSample = R"(<?xml version="1.0" encoding="UTF-8"?>
<main>
  <option trace="3" display_class="2"/>
  <database name="local" kind="sqlite">
    <profile name="a" host="h1"/>
    <Profile name="B" host="h2"/>
  </database>
  <database name="central" kind="mysql">
    <profile name="c" host="h3"/>
  </database>
  <edition>
    <paper size="A4"/>
  </edition>
</main>
)";
} // namespace

// ---------------------------------------------------------------- Path and attribute look-ups

TEST(advXmlDocumentFind, PathsAttributesAndCase)
{
    advXmlDocument doc = FromText(kSample);
    // A path starts with the name of the root and goes down one element per component. An empty
    // attribute name means no filter, so the first node on the path is returned.
    struct Case
    {
        const char* path;
        const char* attribute;
        const char* value;
        bool caseSensitive;
        const char* expectHost; // empty: expect no node
    } cases[] = {
        {"main/database/profile", "", "", true, "h1"},
        {"main/database/profile", "name", "c", true, "h3"},   // first match may sit in a later parent
        {"main/database/profile", "name", "C", true, ""},     // value compared with case
        {"main/database/profile", "name", "C", false, "h3"},  // ... or without
        {"main/database/profile", "name", "b", true, ""},     // "Profile" differs by case
        {"main/database/profile", "name", "b", false, "h2"},  // names and value without case
        {"MAIN/Database/PROFILE", "", "", false, "h1"},
        {"MAIN/Database/PROFILE", "", "", true, ""},
        {" main / database / profile ", "", "", true, "h1"}, // blanks around components ignored
        {"main//profile", "", "", false, ""},                // empty middle component matches nothing
        {"main/database/profile/", "", "", true, "h1"},       // trailing separator dropped
        {"/main/database/profile", "", "", false, ""},       // leading separator: empty root name
        {"database/profile", "", "", false, ""},             // the first component names the root
        {"main/database/profile", "missing", "", true, "h1"}, // missing attribute reads as empty
    };
    for (const auto& c : cases)
    {
        wxXmlNode* node = doc.FindNode(c.path, c.attribute, c.value, c.caseSensitive);
        SCOPED_TRACE(std::string(c.path) + " " + c.attribute + "=" + c.value);
        if (*c.expectHost)
        {
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->GetAttribute("host"), c.expectHost);
        }
        else
            EXPECT_EQ(node, nullptr);
    }
    EXPECT_EQ(advXmlDocument().FindNode("main"), nullptr); // no root
}

TEST(advXmlDocumentFind, FromANodeAndAllMatches)
{
    advXmlDocument doc = FromText(kSample);
    wxXmlNode* central = doc.FindNode("main/database", "name", "central");
    ASSERT_NE(central, nullptr);
    // Paths given to FindNodeFrom are relative: they start with a child of the node, whereas
    // FindNode expects the root's own name first.
    EXPECT_EQ(advXmlDocument::GetAttribute(advXmlDocument::FindNodeFrom(central, "profile"), "host"), "h3");
    EXPECT_EQ(advXmlDocument::FindNodeFrom(central, "profile", "name", "a"), nullptr); // only below the node
    // With no component to follow, the search ends where it began.
    EXPECT_EQ(advXmlDocument::FindNodeFrom(central, ""), central);
    EXPECT_EQ(advXmlDocument::FindNodeFrom(nullptr, "profile"), nullptr);
    EXPECT_EQ(advXmlDocument::GetAttribute(advXmlDocument::FindNodeFrom(doc.GetRoot(), "edition/paper"), "size"),
              "A4");

    auto all = doc.GetNodes("main/database/profile"); // with case: "Profile" left out
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(all->size(), 2u);
    EXPECT_EQ((*all)[0]->GetAttribute("host"), "h1");
    EXPECT_EQ((*all)[1]->GetAttribute("host"), "h3");
    auto below = advXmlDocument::GetNodesFrom(central, "profile");
    ASSERT_NE(below, nullptr);
    EXPECT_EQ(below->size(), 1u);
    // Null means there was no node to start from. A search that runs and finds nothing returns an
    // empty list, as the next test shows, so callers have to handle both.
    EXPECT_EQ(advXmlDocument::GetNodesFrom(nullptr, "x"), nullptr);
    EXPECT_EQ(advXmlDocument().GetNodes("main"), nullptr);
    EXPECT_EQ(doc.GetContentByPath("EDITION/paper"), ""); // found without case, no content
}

TEST(advXmlDocumentFind, SettingsIgnoreCaseWhileGetNodesKeepsIt)
{
    // Both names differ in case from the paths below. The settings calls find them all the same,
    // while GetNodes matches neither and returns an empty list.
    advXmlDocument doc = FromText(R"(<MAIN><Option trace="1"/></MAIN>)");
    EXPECT_EQ(doc.GetMainAttribute("option", "trace", "0"), "1");
    // The fallback serves for a missing attribute as well as for a missing section.
    EXPECT_EQ(doc.GetMainAttribute("option", "absent", "dflt"), "dflt");
    EXPECT_EQ(doc.GetMainAttribute("missing", "trace", "0"), "0");
    auto nodes = doc.GetNodes("main/option");
    ASSERT_NE(nodes, nullptr);
    EXPECT_TRUE(nodes->empty());
}

// ---------------------------------------------------------------- Navigation

TEST(advXmlDocumentNavigation, IndexPathsAncestorsAndTop)
{
    advXmlDocument doc = FromText(kSample);
    wxXmlNode* b = doc.FindNode("main/database/Profile", "", "", true);
    ASSERT_NE(b, nullptr);
    // Only elements are counted, from 0: the line breaks around them do not shift the index, and
    // "Profile" is the second element of its database.
    EXPECT_EQ(advXmlDocument::GetElementIndex(b), 1);
    // Level 0 is the node itself. Two levels up from "Profile" lie the database and then the root;
    // going past the top gives null.
    EXPECT_EQ(advXmlDocument::GetAncestor(b, 0), b);
    EXPECT_EQ(advXmlDocument::GetAncestor(b, 2), doc.GetRoot());
    EXPECT_EQ(advXmlDocument::GetAncestor(b, 9), nullptr);
    EXPECT_EQ(advXmlDocument::GetTopNode(b), doc.GetDocumentNode());

    wxArrayInt path;
    // The path is filled from the node upwards, so the entry for the outermost level is the last
    // one. GetNodeByIndexPath has to walk it from the end, starting at the same top node that is
    // returned here.
    wxXmlNode* top = advXmlDocument::GetIndexPath(b, path);
    EXPECT_EQ(top, doc.GetDocumentNode());
    ASSERT_EQ(path.size(), 3u); // Profile 1, database 1, root 0
    EXPECT_EQ(path[0], 1);
    EXPECT_EQ(path[1], 1);
    EXPECT_EQ(path[2], 0);
    EXPECT_EQ(advXmlDocument::GetNodeByIndexPath(top, path), b);

    AssertCounter asserts;
    wxArrayInt bad;
    bad.Add(7);
    // The root has four child elements, so index 7 is out of range: the result is null, together
    // with one assertion.
    EXPECT_EQ(advXmlDocument::GetNodeByIndexPath(doc.GetRoot(), bad), nullptr);
    EXPECT_EQ(asserts.Count(), 1);
    bad[0] = -1; // stays on the node
    EXPECT_EQ(advXmlDocument::GetNodeByIndexPath(doc.GetRoot(), bad), doc.GetRoot());

    EXPECT_TRUE(advXmlDocument::HasChildOfType(doc.GetRoot(), wxXML_ELEMENT_NODE));
    EXPECT_FALSE(advXmlDocument::HasChildOfType(b, wxXML_ELEMENT_NODE));
    // The document node has no parent, hence no position among siblings.
    EXPECT_EQ(advXmlDocument::GetElementIndex(doc.GetDocumentNode()), -1);
}

// ---------------------------------------------------------------- Attributes and contents

TEST(advXmlDocumentAttributes, SetMovesToTheEnd)
{
    advXmlDocument doc = FromText(R"(<main><x a="1" b="2" c="3"/></main>)");
    wxXmlNode* x = doc.FindNode("main/x");
    // Setting an attribute that exists removes it and adds it again at the end, so "a" goes from
    // first to last. Code that relies on attribute order has to take this into account.
    advXmlDocument::SetAttribute(x, "a", "9");
    wxString order;
    for (wxXmlAttribute* a = x->GetAttributes(); a; a = a->GetNext())
        order += a->GetName() + "=" + a->GetValue() + " ";
    EXPECT_EQ(order, "b=2 c=3 a=9 ");
    advXmlDocument::SetAttribute(nullptr, "a", "1"); // tolerated
    EXPECT_EQ(advXmlDocument::GetAttribute(nullptr, "a", "d"), "d");
}

TEST(advXmlDocumentAttributes, InheritedAndChains)
{
    advXmlDocument doc = FromText(R"(<main name="M"><a><b name="B" label="LB"><c label="LC"/></b></a></main>)");
    wxXmlNode* c = doc.FindNode("main/a/b/c");
    ASSERT_NE(c, nullptr);
    // The node "c" has no name itself, and the nearest element above that has one decides: "b"
    // with "B", not the root with "M".
    EXPECT_EQ(advXmlDocument::GetAttributeInherited(c, "name"), "B");
    EXPECT_EQ(advXmlDocument::GetAttributeInherited(c, "style"), "");
    // "a" has no name: kept in the chain because "M" is above it.
    EXPECT_EQ(advXmlDocument::GetAttributeChain(c, "name"), "M -  - B - ");
    // The third argument names a second attribute that stands in only where the first is missing.
    // "b" has both and shows its name, "c" has just a label and shows "LC", and "a" has neither
    // and stays empty.
    EXPECT_EQ(advXmlDocument::GetAttributeChain(doc.FindNode("main/a/b"), "name", "label"), "M -  - B");
    EXPECT_EQ(advXmlDocument::GetAttributeChain(c, "name", "label"), "M -  - B - LC");
    advXmlDocument top = FromText(R"(<main><a><b name="B"/></a></main>)");
    // Levels without a name are kept only once a named level stands above them. Here neither
    // "main" nor "a" has one, so the chain begins at "B" with no separator in front.
    EXPECT_EQ(advXmlDocument::GetAttributeChain(top.FindNode("main/a/b"), "name"), "B"); // empty levels above
    EXPECT_EQ(advXmlDocument::GetAttributeChain(nullptr, "name"), "");
}

TEST(advXmlDocumentAttributes, Contents)
{
    // The carriage return is written as a character reference because an XML parser turns a
    // literal CR LF into a single LF. This way the content really holds both characters.
    advXmlDocument doc = FromText("<main><t>line1&#13;\nline2</t><u/><u>second</u></main>");
    wxXmlNode* t = doc.FindNode("main/t");
    // With the flag set, line ends are removed and not replaced by a blank, so the two lines run
    // together.
    EXPECT_EQ(advXmlDocument::GetContent(t, true), "line1line2");
    EXPECT_EQ(advXmlDocument::GetContent(t), "line1\r\nline2");
    // The first "u" decides even though it is empty; the search does not go on to the second one.
    EXPECT_EQ(advXmlDocument::GetChildContent(doc.GetRoot(), "u"), "");
    EXPECT_EQ(advXmlDocument::GetChildContent(doc.GetRoot(), "t"), "line1\r\nline2");
    EXPECT_EQ(doc.GetContentByPath("T"), "line1\r\nline2");

    wxXmlNode* u = doc.FindNode("main/u");
    EXPECT_TRUE(advXmlDocument::SetContent(u, "new"));
    EXPECT_EQ(advXmlDocument::GetContent(u), "new");
    EXPECT_TRUE(advXmlDocument::SetContent(u, "again"));
    EXPECT_EQ(advXmlDocument::GetContent(u), "again");
    EXPECT_EQ(u->GetChildren()->GetNext(), nullptr); // one text child, replaced in place
    EXPECT_FALSE(advXmlDocument::SetContent(nullptr, "x"));

    // Kept to the end because t and u belong to the tree that is emptied here.
    advXmlDocument::RemoveChildren(doc.GetRoot());
    EXPECT_EQ(doc.GetRoot()->GetChildren(), nullptr);
}

// ---------------------------------------------------------------- Settings sections

TEST(advXmlDocumentSettings, SectionCreationKeepsOrder)
{
    advXmlDocument doc = FromText(R"(<main><edition><margin/></edition><option/><websocket/></main>)");
    // The second argument asks for missing elements to be created. "edition" exists and is reused,
    // so only "paper" is added, behind "margin", and the order of the sections under the root
    // stays as it was.
    wxXmlNode* paper = doc.GetMainNode("edition/paper", true);
    ASSERT_NE(paper, nullptr);
    EXPECT_EQ(paper->GetParent(), doc.FindNode("main/edition"));
    EXPECT_EQ(ChildNames(doc.GetRoot()), "edition,option,websocket");
    EXPECT_EQ(ChildNames(paper->GetParent()), "margin,paper");
    EXPECT_EQ(doc.GetMainNode("EDITION/Paper"), paper); // found again, without case

    wxXmlNode* deep = doc.GetMainNode("a/b/c", true);
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(doc.FindNode("main/a/b/c"), deep);
    EXPECT_EQ(ChildNames(doc.GetRoot()), "edition,option,websocket,a");
    EXPECT_EQ(doc.GetMainNode("nothing"), nullptr); // not created unless asked
    // The whole path has to be valid before anything is created: no "bad" element is left behind
    // for "bad//name", as the unchanged list of sections below shows.
    EXPECT_EQ(doc.GetMainNode("bad//name", true), nullptr);
    EXPECT_EQ(doc.GetMainNode("bad name", true), nullptr);
    EXPECT_EQ(ChildNames(doc.GetRoot()), "edition,option,websocket,a");

    advXmlDocument empty;
    // Sections are only created under an existing root; a document without one stays without one.
    EXPECT_EQ(empty.GetMainNode("option", true), nullptr);
    EXPECT_EQ(empty.GetRoot(), nullptr);
}

TEST(advXmlDocumentSettings, SetMainAttribute)
{
    // The root is spelt "Main" here: its name is accepted in any case, whereas the root called
    // "root" further down is refused.
    advXmlDocument doc = FromText(R"(<Main><option trace="1"/></Main>)");
    EXPECT_TRUE(doc.SetMainAttribute("option", "trace", "2"));
    EXPECT_TRUE(doc.SetMainAttribute("socket_server_notification", "port", "9001"));
    EXPECT_EQ(doc.GetMainAttribute("option", "trace"), "2");
    EXPECT_EQ(doc.GetMainAttribute("socket_server_notification", "port"), "9001");
    EXPECT_EQ(ChildNames(doc.GetRoot()), "option,socket_server_notification");

    AssertCounter asserts;
    advXmlDocument empty;
    EXPECT_FALSE(empty.SetMainAttribute("option", "trace", "1"));
    advXmlDocument other = FromText("<root/>");
    EXPECT_FALSE(other.SetMainAttribute("option", "trace", "1"));
    EXPECT_FALSE(doc.SetMainAttribute("option", "bad name", "1"));
    // One assertion for each refusal: no root, a root with another name, and an attribute name
    // that XML does not allow.
    EXPECT_EQ(asserts.Count(), 3);
    EXPECT_EQ(ChildNames(other.GetRoot()), "");
}

// ---------------------------------------------------------------- Files

TEST(advXmlDocumentFiles, CopyHasItsOwnTreeAndTheSameFile)
{
    TempFolder dir;
    const wxString path = dir.File("layout.xml");
    ASSERT_TRUE(WriteText(path, R"(<main><option trace="1"/></main>)"));
    advXmlDocument source(path);
    ASSERT_TRUE(source.IsOk());
    EXPECT_EQ(source.GetFileName(), path);

    // The trees are separate but the file name is shared, so saving the copy overwrites the file
    // the source came from, while the source in memory keeps its value of 1.
    advXmlDocument copy(source);
    EXPECT_EQ(copy.GetFileName(), path);
    ASSERT_TRUE(copy.SetMainAttribute("option", "trace", "5"));
    EXPECT_EQ(source.GetMainAttribute("option", "trace"), "1");
    ASSERT_TRUE(copy.SaveFile());
    EXPECT_EQ(advXmlDocument(path).GetMainAttribute("option", "trace"), "5");
    EXPECT_TRUE(ReadText(path).Contains("\n  <option trace=\"5\"/>")); // indentation 2

    advXmlDocument assigned;
    assigned = source;
    EXPECT_EQ(assigned.GetFileName(), path);
    // The file holds 5 by now. Getting 1 shows that assignment copies the tree in memory and does
    // not read the file again.
    EXPECT_EQ(assigned.GetMainAttribute("option", "trace"), "1");

    AssertCounter asserts;
    EXPECT_FALSE(advXmlDocument().SaveFile());
    EXPECT_EQ(asserts.Count(), 1);
}

TEST(advXmlDocumentFiles, FailedLoadsLeaveNoRootAndKeepTheName)
{
    TempFolder dir;
    const wxString bad = dir.File("bad.xml");
    // "option" is never closed, so the parser fails on the end tag of "main".
    ASSERT_TRUE(WriteText(bad, "<main><option></main>"));
    wxLogNull quiet;
    advXmlDocument doc(bad);
    EXPECT_EQ(doc.GetRoot(), nullptr);
    // The name is kept although the load failed, so the document still knows which file it stands
    // for.
    EXPECT_EQ(doc.GetFileName(), bad);
    EXPECT_EQ(doc.GetMainAttribute("option", "trace", "0"), "0");
    EXPECT_FALSE(doc.SaveFile()); // nothing to write: the broken file stays as it was
    EXPECT_EQ(ReadText(bad), "<main><option></main>");
    ASSERT_TRUE(WriteText(dir.File("good.xml"), "<main/>"));
    ASSERT_TRUE(doc.Load(dir.File("good.xml")));
    EXPECT_FALSE(doc.Load(dir.File("missing.xml")));
    EXPECT_EQ(doc.GetRoot(), nullptr); // nothing left of the earlier file
    EXPECT_EQ(doc.GetFileName(), dir.File("missing.xml"));
    EXPECT_FALSE(doc.LoadFromString("<a>"));
    // Loading from a string does not touch the file name, not even when it fails.
    EXPECT_EQ(doc.GetFileName(), dir.File("missing.xml"));
}

namespace
{
// Points the settings file at a name of its own in the data folder for the
// test's lifetime, and removes it after.
struct AppSettingsName
{
    wxString previous;
    AppSettingsName()
    {
        previous = wxAppConsole::GetInstance()->GetAppName();
        // The process id keeps test processes that run at the same time from sharing one settings
        // file.
        wxAppConsole::GetInstance()->SetAppName(wxString::Format("advXmlDocumentTest%d", static_cast<int>(::getpid())));
        // The settings path is built from the application name, so this has to follow SetAppName:
        // it clears a leftover under the new name, not the file of the previous one.
        Remove();
    }
    ~AppSettingsName()
    {
        // Must run before the name is put back; afterwards the path would point to the settings
        // file of the previous name, and that one would be deleted.
        Remove();
        wxAppConsole::GetInstance()->SetAppName(previous);
    }
    static void Remove()
    {
        if (wxFileName::FileExists(advXmlDocument::GetAppSettingsPath()))
            wxRemoveFile(advXmlDocument::GetAppSettingsPath());
    }
};
} // namespace

TEST(advXmlDocumentSettingsFile, MissingOrMalformedGivesDefaultsAndOneWarning)
{
    ASSERT_NE(wxAppConsole::GetInstance(), nullptr);
    AppSettingsName name;
    // Taken after the name has been changed, since the path follows the application name.
    const wxString path = advXmlDocument::GetAppSettingsPath();
    EXPECT_EQ(path, advTools::GetDataPath() + "/" + wxAppConsole::GetInstance()->GetAppName() + ".xml");

    struct Case
    {
        const char* label;
        const char* content; // null: no file
    } cases[] = {{"missing", nullptr}, {"malformed", "<main><option trace=\"3\"></main>"}, {"binary", "\x01\xff\xfe<"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Without this, a case with no file of its own would read the one left by the case before.
        AppSettingsName::Remove();
        if (c.content)
        {
            ASSERT_TRUE(WriteText(path, c.content));
        }
        advXmlDocument doc;
        // Created after the file is written, so it counts the load alone. The user is to see one
        // warning, with no parser errors beside it.
        LogCounter log;
        EXPECT_FALSE(doc.LoadAsAppSettings());
        EXPECT_EQ(log.warnings, 1);
        EXPECT_EQ(log.errors, 0);
        EXPECT_EQ(doc.GetRoot(), nullptr);
        EXPECT_EQ(doc.GetMainAttribute("option", "trace", "0"), "0");
    }
    // With the application's main sink the warning goes there, not to the log.
    AppSettingsName::Remove();
    MessageLines sink;
    TestAppServices app(&sink);
    // The same missing file once more, now with a sink in place: the log has to stay silent and
    // the sink receives exactly one line.
    advXmlDocument doc;
    LogCounter log;
    EXPECT_FALSE(doc.LoadAsAppSettings());
    EXPECT_EQ(log.warnings, 0);
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(sink.lines[0].second, advMESSAGE_WARNING);
    EXPECT_TRUE(sink.lines[0].first.Contains("absent")) << sink.lines[0].first;
}

TEST(advXmlDocumentSettingsFile, SaveAndLoadRoundTrip)
{
    AppSettingsName name;
    advXmlDocument doc = FromText("<main/>");
    ASSERT_TRUE(doc.SetMainAttribute("option", "admin", L"clé é"));
    ASSERT_TRUE(doc.SaveAsAppSettings());
    advXmlDocument back;
    LogCounter log;
    ASSERT_TRUE(back.LoadAsAppSettings());
    EXPECT_EQ(log.warnings + log.errors, 0);
    EXPECT_EQ(back.GetMainAttribute("option", "admin"), L"clé é");
    // The loaded document remembers its path, so a later SaveFile would go to the settings file.
    EXPECT_EQ(back.GetFileName(), advXmlDocument::GetAppSettingsPath());
}

// ---------------------------------------------------------------- What XML cannot hold

namespace
{
// Python's reader of XML (expat, as ours): "ok" when the file parses.
std::string PythonReads(const wxString& path)
{
    // The line feed inside the quotes separates the two Python statements. Error output is merged
    // into the result, so when parsing fails the reason appears in the comparison, and success is
    // exactly "ok" with a line feed. The path stands in single quotes for the shell and therefore
    // must not contain one.
    return RunCommand("python3 -c \"import sys, xml.etree.ElementTree as E\n"
                      "E.parse(sys.argv[1]); print('ok')\" '" +
                      std::string(path.utf8_str()) + "' 2>&1");
}

// Builds text from code points, so that it can hold zeros, control characters and lone surrogates,
// which a plain literal would cut short or could not express.
wxString Chars(std::initializer_list<wxUniChar::value_type> codes)
{
    wxString text;
    for (auto c : codes)
        text += wxUniChar(c);
    return text;
}
} // namespace

TEST(advXmlDocumentFiles, ControlCharactersAreEscapedAndReadBack)
{
    TempFolder dir;
    const wxString path = dir.File("settings.xml");
    const wxUniChar::value_type mark = 0x241F; // the escape's own character
    // XML 1.0 has no way to write most characters below 32, not even as references, so they need
    // an escape of the document's own. The escape's character has to be escaped too, otherwise
    // ordinary text that looks like an escape would come back as a control character.
    const wxString texts[] = {
        Chars({'a', 1, 'b'}),
        Chars({0}),
        Chars({'x', 0, 'y', 0}),
        Chars({8, 11, 12, 14, 31}),
        Chars({mark}),
        Chars({mark, '0', '5'}), // looks like an escape: comes back as it was
        Chars({mark, mark, '3', '1', mark}),
        Chars({mark, '3', '2'}),
        "tab\tline\nreturn\r",
        "   ",
        "\nleading line end",
        "\r",
        L"accentué €",
    };
    advXmlDocument doc = FromText("<main/>");
    int i = 0;
    for (const wxString& text : texts)
    {
        // Each text is stored both ways, because XML treats them differently: a parser turns a raw
        // tab or line end inside an attribute into a blank, while in element content the risk is
        // that text made only of blanks is dropped as layout.
        ASSERT_TRUE(doc.SetMainAttribute(wxString::Format("s%d", i), "value", text));
        advXmlDocument::SetContent(doc.GetMainNode(wxString::Format("s%d", i)), text);
        ++i;
    }
    ASSERT_TRUE(doc.Save(path));
    // A reader other than this class has to accept the file too; a round trip alone would not show
    // that the output is well-formed.
    EXPECT_EQ(PythonReads(path), "ok\n");
    advXmlDocument back(path);
    ASSERT_TRUE(back.IsOk());
    i = 0;
    for (const wxString& text : texts)
    {
        SCOPED_TRACE(i);
        const wxString section = wxString::Format("s%d", i++);
        EXPECT_EQ(back.GetMainAttribute(section, "value"), text);
        EXPECT_EQ(advXmlDocument::GetContent(back.GetMainNode(section)), text);
    }
}

TEST(advXmlDocumentFiles, WhatXmlCannotHoldRefusesTheSave)
{
    TempFolder dir;
    const wxString path = dir.File("settings.xml");
    // Each row breaks one thing only, the value, the element name or the attribute name, so a
    // refusal can be traced to its cause.
    struct Case
    {
        const char* label;
        wxString value;
        wxString element;
        wxString attribute;
    } cases[] = {
        {"U+FFFF", Chars({'a', 0xFFFF}), "e", "v"},
        {"U+FFFE", Chars({0xFFFE}), "e", "v"},
        {"lone surrogate", Chars({0xD800}), "e", "v"},
        {"element name", "x", "a b", "v"},
        {"attribute name", "x", "e", "1v"},
        {"name XML has no letter for", "x", Chars({'a', 0xD7}), "v"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const std::string before = "<main><keep/></main>";
        ASSERT_TRUE(WriteBytes(path, before));
        advXmlDocument doc(path);
        // The node is built directly because GetMainNode and SetMainAttribute would refuse such
        // names and values beforehand. This way it is the save that has to notice them. AddChild
        // hands the node over to the root.
        auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, c.element);
        doc.GetRoot()->AddChild(node);
        advXmlDocument::SetAttribute(node, c.attribute, c.value);
        LogCounter log;
        EXPECT_FALSE(doc.SaveFile());
        EXPECT_GE(log.errors, 1);
        EXPECT_EQ(ReadBytes(path), before); // the file is left as it was
    }
    // The setter keeps such a value out of the document.
    advXmlDocument doc = FromText("<main/>");
    AssertCounter asserts;
    EXPECT_FALSE(doc.SetMainAttribute("s", "v", Chars({0xFFFF})));
    EXPECT_EQ(asserts.Count(), 1);
    // The fallback comes back, so the refused value has left no trace under that name.
    EXPECT_EQ(doc.GetMainAttribute("s", "v", "none"), "none");
}

TEST(advXmlDocumentNames, TheNameCheckFollowsXml)
{
    // XML allows fewer characters at the start of a name than after it. Digits, "-", "." and
    // U+00B7 are accepted later in a name but not as its first character, which is why U+00B7
    // appears in both an accepted and a refused row.
    struct Case
    {
        wxString name;
        bool ok;
    } cases[] = {
        {"a", true},
        {"_x", true},
        {"Nom_de-la.colonne2", true},
        {"ns:name", true},
        {L"éte", true},
        {L"中文", true},
        {Chars({'a', 0xB7}), true},
        {"", false},
        {"1a", false},
        {"-a", false},
        {".a", false},
        {"a b", false},
        {"a/b", false},
        {"a=b", false},
        {Chars({'a', 1}), false},
        {Chars({0xD7}), false},         // multiplication sign
        {Chars({'a', 0xF7}), false},    // division sign
        {Chars({'a', 0x2000}), false},  // a space
        {Chars({'a', 0xFFFE}), false},
        {Chars({0xB7, 'a'}), false},    // a name character, but not a first one
        {Chars({0x300, 'a'}), false},
        {Chars({0xE9, ' ', 'x', '=', '"', '1', '"'}), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name.utf8_str()));
        EXPECT_EQ(advXmlDocument::IsXmlName(c.name), c.ok);
        // Names the check accepts are names the parser reads back.
        advXmlDocument doc = FromText("<main/>");
        // Takes up the assertions that refused names raise; their number is not checked here.
        AssertCounter asserts;
        EXPECT_EQ(doc.SetMainAttribute("s", c.name, "1"), c.ok);
        if (c.ok)
        {
            // Accepted names go through writing and parsing once more, so the check cannot be more
            // generous than the parser.
            wxStringOutputStream out;
            ASSERT_TRUE(doc.Save(out));
            advXmlDocument back;
            EXPECT_TRUE(back.LoadFromString(out.GetString()));
            EXPECT_EQ(back.GetMainAttribute("s", c.name), "1");
        }
    }
}

namespace
{
// The nesting limit of documents for a test's length.
struct MaxDepth
{
    // Member initialisers run before the constructor body, so this holds the old limit by the time
    // SetMaxDepth replaces it.
    int saved = advXmlDocument::GetMaxDepth();
    explicit MaxDepth(int levels) { advXmlDocument::SetMaxDepth(levels); }
    ~MaxDepth() { advXmlDocument::SetMaxDepth(saved); }
};

// Nested(2) is "<a><a>x</a></a>". The text inside does not count as a level: a limit of 1 accepts
// Nested(1).
std::string Nested(int levels)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += "<a>";
    text += "x";
    for (int i = 0; i < levels; ++i)
        text += "</a>";
    return text;
}
} // namespace

TEST(advXmlDocumentFiles, DeepDocumentsAreRefusedWhileParsing)
{
    // Checks the default, so it has to come before a MaxDepth changes the limit.
    EXPECT_EQ(advXmlDocument::GetMaxDepth(), 1000);
    // The limit itself is still allowed: 3 levels pass with a limit of 3, and 4 do not. At 7 bytes
    // a level, 150000 levels come to 1,050,000 bytes.
    struct Case
    {
        int limit;
        int levels;
        bool ok;
    } cases[] = {
        {1000, 1000, true},
        {1000, 1001, false},
        {1000, 150000, false}, // about a megabyte: a stack overflow once built
        {3, 3, true},
        {3, 4, false},
        {1, 1, true},
        {1, 2, false},
    };
    TempFolder dir;
    const wxString path = dir.File("deep.xml");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.levels);
        // Lives for one turn of the loop, so each case starts from the default limit and restores
        // it.
        MaxDepth limit(c.limit);
        ASSERT_TRUE(WriteBytes(path, Nested(c.levels)));
        wxLogNull quiet;
        advXmlDocument doc(path);
        EXPECT_EQ(doc.IsOk(), c.ok);
        EXPECT_EQ(doc.GetRoot() != nullptr, c.ok);
        advXmlDocument fromText;
        // The same limit has to hold on all three ways in: a file, a string, and raw bytes loaded
        // into a plain wxXmlDocument.
        EXPECT_EQ(fromText.LoadFromString(wxString::FromUTF8(Nested(c.levels))), c.ok);
        // Any document the window library would load goes through the limit.
        wxXmlDocument plain;
        const std::string bytes = Nested(c.levels);
        EXPECT_EQ(advXmlDocument::LoadBytes(plain, bytes.data(), bytes.size()), c.ok);
    }
    // Refused with its reason, once.
    MaxDepth limit(2);
    // The wxLogNull of the loop is out of scope here. While one is alive, messages are dropped and
    // the count would stay at 0.
    LogCounter log;
    advXmlDocument doc;
    // "c" is the third level against a limit of 2. The depth counts even though the element is
    // empty.
    EXPECT_FALSE(doc.LoadFromString("<a><b><c/></b></a>"));
    EXPECT_EQ(log.errors, 1);
}

TEST(advXmlDocumentFiles, BlankTextIsKeptWhereItIsTheContent)
{
    // Blanks are content when an element holds nothing else, as in "c", or when they belong to
    // other text, as the line feed in "d". In "f" they stand around the child element "g" and are
    // dropped.
    advXmlDocument doc = FromText("<r>\n  <c>   </c>\n  <d>\nx</d><e>&#xD;</e><f>\t<g/>  </f><h attr=\" \"/>\n</r>");
    EXPECT_EQ(advXmlDocument::GetChildContent(doc.GetRoot(), "c"), "   ");
    EXPECT_EQ(advXmlDocument::GetChildContent(doc.GetRoot(), "d"), "\nx");
    EXPECT_EQ(advXmlDocument::GetChildContent(doc.GetRoot(), "e"), "\r");
    // Blanks between elements are layout: no text nodes.
    EXPECT_FALSE(advXmlDocument::HasChildOfType(doc.GetRoot(), wxXML_TEXT_NODE));
    const wxXmlNode* f = advXmlDocument::FindNodeFrom(doc.GetRoot(), "f");
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(advXmlDocument::HasChildOfType(f, wxXML_TEXT_NODE));
    EXPECT_EQ(ChildNames(f), "g");
}

TEST(advXmlDocumentArray, DeleteDocumentsEmptiesTheList)
{
    advXmlDocumentArray documents;
    documents.push_back(new advXmlDocument);
    documents.push_back(new advXmlDocument);
    // Documents are added as plain pointers made with new. The list is empty after the call, so no
    // pointer stays in it to be used or deleted again.
    advXmlDocumentArray::DeleteDocuments(documents);
    EXPECT_TRUE(documents.empty());
}

// ---------------------------------------------------------------- A kill while saving

TEST(advXmlDocumentFiles, KillDuringSaveLeavesOldOrNewDocument)
{
    TempFolder dir;
    const wxString path = dir.File("settings.xml");
    constexpr int kNodes = 200;

    // Every element carries the generation of the save that wrote it: a
    // file holding one generation throughout, with all its elements, is a
    // whole save.
    advXmlDocument doc;
    {
        wxLogNull quiet;
        doc.Load(path); // remembers the name; the file does not exist yet
    }
    // The failed load left no root, so the tree is built by hand; the document takes over the
    // node.
    doc.SetRoot(new wxXmlNode(wxXML_ELEMENT_NODE, "main"));
    wxXmlNode* last = nullptr;
    for (int i = 0; i < kNodes; ++i)
    {
        auto* item = new wxXmlNode(wxXML_ELEMENT_NODE, "item");
        // 200 elements with 200 characters each give at least 40,000 characters to write, so that
        // a save takes long enough to be hit.
        item->AddAttribute("text", wxString('x', 200));
        if (last)
            doc.GetRoot()->InsertChildAfter(item, last);
        else
            doc.GetRoot()->AddChild(item);
        last = item;
    }
    int generation = 0;
    auto saveNext = [&] {
        const wxString g = wxString::Format("%d", ++generation);
        // Visits the root, then its first child, then the siblings one after another. This reaches
        // every element only because the tree is flat: children of an item would be missed.
        for (wxXmlNode* n = doc.GetRoot(); n; n = n == doc.GetRoot() ? n->GetChildren() : n->GetNext())
            advXmlDocument::SetAttribute(n, "generation", g);
        return doc.SaveFile();
    };
    // The fixed seed gives the same series of random numbers on each run.
    std::mt19937 random(7);
    const auto window = 2 * TimeOf(saveNext);

    size_t interrupted = 0;
    for (int round = 0; round < 8; ++round)
    {
        ASSERT_TRUE(KillWriterMidSave(saveNext, window, random)) << "round " << round;
        advXmlDocument back(path);
        ASSERT_TRUE(back.IsOk()) << "round " << round;
        // The root's generation is the reference. An element with another number, or a wrong count
        // of elements, would mean that two saves were mixed or one was cut off.
        const wxString written = back.GetRoot()->GetAttribute("generation");
        int count = 0;
        for (wxXmlNode* n = advXmlDocument::GetFirstChildElement(back.GetRoot()); n;
             n = advXmlDocument::GetNextSiblingElement(n), ++count)
            ASSERT_EQ(n->GetAttribute("generation"), written) << "round " << round;
        ASSERT_EQ(count, kNodes) << "round " << round;
        interrupted += dir.RemoveFiles("settings.xml.tmp*"); // left by a kill during a write
    }
    // Recorded but not checked, because how many kills land in the middle of a write depends on
    // timing.
    RecordProperty("interrupted_saves", static_cast<int>(interrupted));
}
