// The object clipboard: copies pasted on the page shown, new groups for
// grouped copies, cut, shared clipboards, and copies that outlive the
// document they came from.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "testSupport.h"
#include "vpeContainer.h"
#include "vpeEditorEngine.h"
#include "vpeObject.h"

namespace
{
// Adds a text whose pen width 3, border 15 and 11-point Arial are compared again in
// CopiesOutliveTheirDocument, so the values must change in both places. The group is -1, meaning
// none, unless a test gives one.
vpeObject* AddText(vpeContainer& document, const wxRect& rect, int group = -1)
{
    vpeContext context;
    context.SetType(vpeOBJECT_TEXT).SetRect(rect.x, rect.y, rect.width, rect.height).SetGroupId(group);
    context.SetText("texte").SetPenSize(3).SetBorder(15).SetFontName("Arial").SetFontSize(11);
    return document.CreateObject(context);
}
} // namespace

TEST(VpeClipboardTest, PastedTwiceOnThePageShown)
{
    vpeContainer document;
    document.GetPage(3);
    vpeObject* source = AddText(document, wxRect(100, 200, 50, 20));
    document.CopyObject(source);
    EXPECT_EQ(document.GetClipboardCount(), 1);
    document.SetPagePreview(2);
    const std::vector<int> first = document.Paste();
    const std::vector<int> second = document.Paste();
    // The source holds slot 0, so the copies take ids 1 and 2. Both land 10 units right of and
    // below the source: the shift is counted from the copied rectangle and does not build up from
    // paste to paste.
    ASSERT_EQ(first, std::vector<int>{1});
    ASSERT_EQ(second, std::vector<int>{2});
    for (int id : {1, 2})
    {
        const vpeObject* copy = document.GetObject(id);
        EXPECT_EQ(copy->GetRect(), wxRect(110, 210, 50, 20)) << id;
        EXPECT_EQ(copy->GetPage(), 2) << id;
        EXPECT_EQ(static_cast<const vpeObjectText*>(copy)->GetText(), "texte");
    }
    EXPECT_EQ(document.GetClipboardCount(), 1);

    // A batch run pastes on the page it writes.
    vpeEditorEngine engine(3);
    vpeContainer& batch = *engine.GetContainer();
    batch.CopyObject(AddText(batch, wxRect(0, 0, 5, 5)));
    batch.GetPage(2);
    // Here the page to paste on follows the current page, where the document above followed the
    // previewed one.
    batch.SetPageCurrent(2);
    EXPECT_EQ(batch.GetObject(batch.Paste().front())->GetPage(), 2);
}

TEST(VpeClipboardTest, CopiesOfAGroupShareANewGroup)
{
    vpeContainer document;
    // Pasted ids come back in the order of this list, so ids[1] and ids[2] are the two members of
    // group 4 and ids[3] is the one of group 7.
    const int groups[] = {-1, 4, 4, 7};
    for (int i = 0; i < 4; ++i)
        document.SelectObject(AddText(document, wxRect(i * 10, 0, 5, 5), groups[i]), true, true);
    document.CopySelection();
    EXPECT_EQ(document.GetClipboardCount(), 4);
    const std::vector<int> ids = document.Paste();
    ASSERT_EQ(ids.size(), 4u);
    const int g = document.GetObject(ids[1])->GetGroupId();
    const int h = document.GetObject(ids[3])->GetGroupId();
    // A text copied without a group, -1, is pasted with group 0.
    EXPECT_EQ(document.GetObject(ids[0])->GetGroupId(), 0);
    EXPECT_EQ(document.GetObject(ids[2])->GetGroupId(), g);
    EXPECT_NE(g, h);
    // A new group number must differ from the two values that mean no group as well as from the
    // groups still used by the sources.
    for (int used : {-1, 0, 4, 7})
    {
        EXPECT_NE(g, used);
        EXPECT_NE(h, used);
    }
    // A second paste makes groups of its own.
    const std::vector<int> again = document.Paste();
    EXPECT_NE(document.GetObject(again[1])->GetGroupId(), g);
    EXPECT_NE(document.GetObject(again[1])->GetGroupId(), h);
}

TEST(VpeClipboardTest, PasteAtPutsTheGroupsCornerOnThePoint)
{
    vpeContainer document;
    document.SelectObject(AddText(document, wxRect(100, 300, 5, 5)), true, true);
    document.SelectObject(AddText(document, wxRect(150, 200, 5, 5)), true, true);
    document.CopySelection();
    // The corner is taken over the whole selection: x 100 from the first text and y 200 from the
    // second. Moving (100, 200) to (20, 30) shifts both by (-80, -170), so they keep their places
    // relative to each other, and the usual shift of 10 is not added.
    const std::vector<int> ids = document.PasteAt(wxPoint(20, 30));
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(document.GetObject(ids[0])->GetRect().GetTopLeft(), wxPoint(20, 130));
    EXPECT_EQ(document.GetObject(ids[1])->GetRect().GetTopLeft(), wxPoint(70, 30));
}

TEST(VpeClipboardTest, CutEmptiesTheSlot)
{
    vpeContainer document;
    vpeObject* source = AddText(document, wxRect(100, 200, 50, 20));
    AddText(document, wxRect(0, 0, 5, 5));
    EXPECT_TRUE(document.CutObject(source));
    // Cutting leaves a null in the slot instead of closing the gap, so the ids of the other
    // objects stay valid. The object count still includes the empty slot, and callers going
    // through the ids must expect null.
    EXPECT_EQ(document.GetObject(0), nullptr);
    EXPECT_EQ(document.GetCountObjects(), 2);
    EXPECT_EQ(document.GetObject(document.Paste().front())->GetRect(), wxRect(110, 210, 50, 20));

    vpeObjectText stranger;
    // An object that does not belong to the document is refused.
    EXPECT_FALSE(document.CutObject(&stranger));
}

TEST(VpeClipboardTest, EmptyClipboardsPasteNothing)
{
    vpeContainer document;
    EXPECT_TRUE(document.Paste().empty());
    EXPECT_TRUE(document.PasteAt(wxPoint(5, 5)).empty());
    AddText(document, wxRect(0, 0, 5, 5));
    document.CopyObject(document.GetObject(0));
    // Copying an empty selection replaces what was held, so the copy made just before is lost.
    document.CopySelection(); // nothing selected
    EXPECT_EQ(document.GetClipboardCount(), 0);
    EXPECT_TRUE(document.Paste().empty());
    // A null object raises exactly one assertion, which the counter takes note of, and the test
    // goes on.
    AssertCounter counter;
    document.CopyObject(nullptr);
    EXPECT_EQ(counter.Count(), 1);
    document.CopyObject(document.GetObject(0));
    document.ClearClipboard();
    EXPECT_TRUE(document.Paste().empty());
    // None of the empty pastes added an object or a slot.
    EXPECT_EQ(document.GetCountObjects(), 1);
}

TEST(VpeClipboardTest, ADocumentCanUseAnothersClipboard)
{
    // The owner is held by pointer so that it can be destroyed while the document using its
    // clipboard lives on.
    auto owner = std::make_unique<vpeContainer>();
    vpeContainer user(nullptr, owner->GetClipboard());
    owner->CopyObject(AddText(*owner, wxRect(100, 200, 50, 20)));
    EXPECT_EQ(user.GetClipboard(), owner->GetClipboard());
    const std::vector<int> ids = user.Paste();
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(user.GetObject(ids[0])->GetRect(), wxRect(110, 210, 50, 20));
    EXPECT_EQ(user.GetObject(ids[0])->GetContainer(), &user);

    // When the shared clipboard goes, the document uses its own again.
    vpeClipboard* shared = owner->GetClipboard();
    owner.reset();
    EXPECT_NE(user.GetClipboard(), shared);
    EXPECT_EQ(user.GetClipboardCount(), 0);
    user.SetClipboard(nullptr);
    user.CopyObject(user.GetObject(ids[0]));
    EXPECT_EQ(user.GetClipboardCount(), 1);
}

TEST(VpeClipboardTest, CopiesOutliveTheirDocument)
{
    auto source = std::make_unique<vpeContainer>();
    vpeContainer target;
    target.SetClipboard(source->GetClipboard());
    source->CopyObject(AddText(*source, wxRect(1, 2, 30, 40)));
    // The source document starts again: its shared pens and fonts are gone.
    source->Reset();
    // This text becomes object 0 of the restarted source, and is the one copied into the separate
    // clipboard below.
    AddText(*source, wxRect(0, 0, 1, 1));
    const std::vector<int> ids = target.Paste();
    ASSERT_EQ(ids.size(), 1u);
    const auto* copy = static_cast<const vpeObjectText*>(target.GetObject(ids[0]));
    ASSERT_NE(copy->GetPen(), nullptr);
    vpePen pen;
    pen.width = 3;
    pen.border = 15;
    EXPECT_EQ(*copy->GetPen(), pen);
    // The copy's records are the target's own.
    EXPECT_EQ(copy->GetPen(), target.GetPen(pen));
    vpeFont font;
    font.face = "Arial";
    font.size = 11;
    EXPECT_EQ(copy->GetFont(), target.GetFont(font));

    // A held copy needs no document: its source may be deleted.
    vpeClipboard clipboard;
    clipboard.CopyObject(source->GetObject(0));
    // The source goes before the paste, so the pen and rectangle checked below can come only from
    // what the clipboard holds itself.
    source.reset();
    vpeContainer other;
    const std::vector<int> pasted = clipboard.PasteInto(other, 1);
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(other.GetObject(pasted[0])->GetRect(), wxRect(10, 10, 1, 1));
    EXPECT_EQ(static_cast<const vpeObjectText*>(other.GetObject(pasted[0]))->GetPen(), other.GetPen(pen));
}
