/*
 * Checks three sqlData holders through the common interface and then through their own accessors.
 * sqlAny keeps its own copy of a value, while sqlObject and sqlNode keep a bare pointer that the
 * caller must keep alive and delete. The null flag is separate from the content: a holder built
 * with a content starts null, and CopyTo moves the content without the flag. Load works for sqlAny
 * only; the pointer holders refuse text and report it through the prompt.
 */
#include <memory>

#include <wx/xml/xml.h>

#include "advAny.h"
#include "sqlAny.h"
#include "testSupport.h"

TEST(sqlAny, HoldersHaveNoTextOfTheirOwn)
{
    // Both targets are on the stack and outlive the holders declared after them, so a holder that
    // deleted its pointer would break this test.
    wxObject object;
    wxXmlNode node(wxXML_ELEMENT_NODE, "n");
    std::unique_ptr<sqlData> values[] = {std::make_unique<sqlAny>(wxAny(5)), std::make_unique<sqlObject>(&object),
                                         std::make_unique<sqlNode>(&node)};
    const sqlType types[] = {sqlTypeAny, sqlTypeObject, sqlTypeNode};
    for (size_t i = 0; i < 3; ++i)
    {
        sqlData& v = *values[i];
        SCOPED_TRACE(i);
        EXPECT_TRUE(v.IsNull()); // made with a content, still null
        EXPECT_EQ(v.GetType(), types[i]);
        v.SetNull(false);
        EXPECT_EQ(v.Format("%s", "nul"), "nul");
        EXPECT_EQ(v.UnLoad(), "");
        EXPECT_EQ(v.GetSQL(), "null");
        EXPECT_EQ(v.GetWidth(), -1);
        EXPECT_EQ(v.GetSize(), -1);
        EXPECT_EQ(v.GetBuffer(), nullptr);
        EXPECT_FALSE(v.IsString() || v.IsNumber() || v.IsDouble() || v.IsDate());
        std::unique_ptr<sqlData> clone(v.Clone());
        EXPECT_TRUE(clone->IsNull()); // a clone starts null
        EXPECT_EQ(clone->GetType(), types[i]);
        std::unique_ptr<sqlData> other(v.Clone());
        // The clone starts null, so its flag is cleared first; both sides then count as values and
        // Compare has no order to give between them.
        other->SetNull(false);
        EXPECT_EQ(v.Compare(*other), sqlData::kBothValues);
    }
}

TEST(sqlAny, ContentIsCopiedAndOwned)
{
    sqlAny a;
    EXPECT_TRUE(a.GetAny().IsNull());
    EXPECT_TRUE(a.SetAny(wxAny(42)));
    EXPECT_EQ(a.GetAny().As<int>(), 42);
    EXPECT_TRUE(a.SetAny(a.GetAny())); // itself: nothing happens
    EXPECT_EQ(a.GetAny().As<int>(), 42);

    EXPECT_TRUE(a.Load(L"Zo\u00e9"));
    ASSERT_TRUE(a.GetAny().CheckType<advString>());
    EXPECT_EQ(a.GetAny().As<advString>(), wxString(L"Zo\u00e9"));
    EXPECT_EQ(a.UnLoad(), "");
    EXPECT_TRUE(a.IsNull()); // Load leaves the flag

    // The framework string converts to nothing else.
    wxString asText;
    // Loaded text is stored as advString. It compares equal to a wxString, yet asking the wxAny
    // for a wxString fails, so readers must ask for advString.
    EXPECT_FALSE(a.GetAny().GetAs(&asText));

    sqlAny b;
    b.SetNull(false);
    EXPECT_TRUE(a.CopyTo(&b));
    // The source is null at this point, so b staying non-null shows that its flag was not
    // overwritten.
    EXPECT_FALSE(b.IsNull());
    EXPECT_EQ(b.GetAny().As<advString>(), wxString(L"Zo\u00e9"));
    a.Load("changed");
    EXPECT_EQ(b.GetAny().As<advString>(), wxString(L"Zo\u00e9"));
    EXPECT_FALSE(a.CopyTo(nullptr));
    EXPECT_TRUE(a.CopyTo(&a));

    std::unique_ptr<sqlData> clone(a.Clone());
    EXPECT_EQ(static_cast<sqlAny*>(clone.get())->GetAny().As<advString>(), "changed");

    // CloneAt builds into memory the caller supplies, which needs kPlacementAlign alignment and
    // GetPlacementSize() bytes.
    alignas(sqlData::kPlacementAlign) unsigned char storage[sizeof(sqlAny)];
    ASSERT_EQ(a.GetPlacementSize(), sizeof(sqlAny));
    sqlData* placed = a.CloneAt(storage);
    EXPECT_EQ(static_cast<sqlAny*>(placed)->GetAny().As<advString>(), "changed");
    // The storage did not come from new, so the destructor is called by hand and delete must not
    // be used.
    placed->~sqlData();
}

TEST(sqlAny, PointersAreNeverOwned)
{
    auto* object = new wxObject();
    {
        sqlObject o(object);
        o.SetNull(false);
        std::unique_ptr<sqlData> clone(o.Clone());
        EXPECT_TRUE(clone->IsNull());
        EXPECT_EQ(static_cast<sqlObject*>(clone.get())->GetObject(), object);
        o.SetNull(true);
        EXPECT_EQ(o.GetObject(), object); // the object's pointer stays
        sqlObject target;
        EXPECT_TRUE(o.CopyTo(&target));
        EXPECT_EQ(target.GetObject(), object);
    }
    delete object; // still alive after its holders went

    wxXmlNode node(wxXML_ELEMENT_NODE, "n");
    sqlNode n(&node);
    sqlNode target;
    EXPECT_TRUE(n.CopyTo(&target));
    EXPECT_EQ(target.GetNode(), &node);
    n.SetNull(true);
    EXPECT_EQ(n.GetNode(), nullptr); // a null node forgets it
    EXPECT_TRUE(n.SetNode(&node));
    EXPECT_EQ(n.GetNode(), &node);
}

TEST(sqlAny, LoadingPointersIsRefused)
{
    RecordingPrompt prompt;
    wxObject object;
    sqlObject o(&object);
    EXPECT_FALSE(o.Load("text"));
    EXPECT_EQ(o.GetObject(), &object);
    sqlNode n;
    EXPECT_FALSE(n.Load("text"));
    // Each refused Load adds one prompt entry.
    ASSERT_EQ(prompt.entries.size(), 2u);
    EXPECT_EQ(prompt.entries[0].text, "sqlData::Set String Fonction virtuelle pure !");
    EXPECT_EQ(prompt.entries[0].caption, "ERROR");
}
