/*
 * Checks a field that may or may not hold a typed value object: how the value is created from a
 * numeric code, how widths, style and texts behave, and how copies separate from their source.
 * Reads, writes and comparisons go through the field to that object, so the tests also pin down
 * the neutral answers given when there is none. The last test covers static helpers that turn
 * lists into SQL text. Each test builds its own fields and shares no state with the others, so
 * their order does not matter.
 */
#include <memory>
#include <typeinfo>

#include <wx/xml/xml.h>

#include "sqlAny.h"
#include "sqlChrono.h"
#include "sqlDate.h"
#include "sqlField.h"
#include "testSupport.h"

TEST(sqlField, SetTypeForEveryCode)
{
    struct Case
    {
        int code;
        int size;
        const std::type_info* cls; // nullptr: no value
        // The type reported afterwards, which can differ from the code: code 11 creates a
        // sqlSmallDatetime, yet reports 12.
        int type;
        // Compared only when the value is a sqlChar; -1 is what a text without a fixed limit
        // reports. The 0 in the other rows is never checked.
        int maxLength;
        long asserts;
    } cases[] = {
        {0, 0, nullptr, 0, 0, 1},
        {1, 10, &typeid(sqlChar), 1, 10, 0},
        {1, 0, &typeid(sqlChar), 1, -1, 1}, // a fixed-length text needs its size
        {2, 20, &typeid(sqlChar), 2, 20, 0},
        {3, 0, &typeid(sqlChar), 3, -1, 0},
        {3, 5, &typeid(sqlChar), 3, 5, 1},
        {4, 0, &typeid(sqlShort), 4, 0, 0},
        {5, 0, &typeid(sqlLong), 5, 0, 0},
        {6, 0, &typeid(sqlDouble), 6, 0, 0},
        {7, 0, &typeid(sqlChrono), 7, 0, 0},
        {8, 0, nullptr, 0, 0, 1},
        {9, 0, &typeid(sqlRanking), 9, 0, 0},
        {10, 0, &typeid(sqlDate), 10, 0, 0},
        {11, 0, &typeid(sqlSmallDatetime), 12, 0, 0},
        {12, 0, &typeid(sqlDatetime), 12, 0, 0},
        {13, 0, nullptr, 0, 0, 1},
        {14, 0, &typeid(sqlAny), 14, 0, 0},
        {15, 0, &typeid(sqlObject), 15, 0, 0},
        {16, 0, &typeid(sqlNode), 16, 0, 0},
        {17, 0, nullptr, 0, 0, 1},
        {-3, 0, nullptr, 0, 0, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        // Made anew for each row and before SetType, so the count covers that single call.
        AssertCounter asserts;
        sqlField f;
        f.SetType(c.code, c.size);
        EXPECT_EQ(asserts.Count(), c.asserts);
        EXPECT_EQ(f.GetType(), c.type);
        // A rejected code must leave the field as if it had never been given a value, and the
        // checks further down would need one.
        if (!c.cls)
        {
            EXPECT_EQ(f.GetDataPtr(), nullptr);
            EXPECT_EQ(f.UnLoad(), "");
            EXPECT_TRUE(f.IsNull());
            continue;
        }
        // ASSERT rather than EXPECT: the next line dereferences the pointer, and typeid of a
        // dereferenced null pointer throws.
        ASSERT_NE(f.GetDataPtr(), nullptr);
        EXPECT_EQ(typeid(*f.GetDataPtr()), *c.cls);
        if (auto* text = dynamic_cast<sqlChar*>(f.GetDataPtr()))
        {
            EXPECT_EQ(text->GetMaxLength(), c.maxLength);
        }
        EXPECT_EQ(f.GetWidth(), f.GetDataPtr()->GetWidth()); // the widths are left unset
    }
    // The class is chosen once; a second choice is reported.
    AssertCounter asserts;
    sqlField f;
    // The second call is reported but still takes effect, so the type ends as double and not long.
    f.SetType(5).SetType(6);
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_EQ(f.GetType(), sqlTypeDouble);
}

TEST(sqlField, WidthsAndStyle)
{
    sqlField empty;
    EXPECT_EQ(empty.GetWidth(), sqlNoValue);
    EXPECT_EQ(empty.GetWidthActive(), sqlNoValue);
    EXPECT_EQ(empty.GetStyle(), 65);
    EXPECT_TRUE(empty.IsNullable());
    // As a signed number this is -2147483600, far from a real width, so it can mark "not set"
    // where 0 could not.
    EXPECT_EQ(sqlNoValue, static_cast<int32_t>(0x80000030u));

    sqlField chrono(new sqlChrono(), "Tps");
    EXPECT_EQ(chrono.GetLabel(), "Tps");
    EXPECT_EQ(chrono.GetWidth(), 7);
    chrono.SetWidth(12);
    EXPECT_EQ(chrono.GetWidth(), 12);
    // The active width was never set, so it follows the explicit width of 12.
    EXPECT_EQ(chrono.GetWidthActive(), 12);

    sqlField unset(new sqlLong(), "N");
    // An unset width is answered by the value: 6 for a sqlLong, then 7 once a sqlDouble replaces
    // it. The copy resolves the width when it is made, so it stays at 6.
    unset.SetWidth(sqlNoValue);
    const sqlField copy(unset);
    EXPECT_EQ(copy.GetWidth(), 6); // stored explicitly now
    unset.SetData(new sqlDouble());
    EXPECT_EQ(unset.GetWidth(), 7);
    EXPECT_EQ(copy.GetWidth(), 6);
    // Removing the value also drops the active width of 3 just set; both widths are back to unset.
    unset.SetWidthActive(3).SetData(nullptr);
    EXPECT_EQ(unset.GetWidth(), sqlNoValue);
    EXPECT_EQ(unset.GetWidthActive(), sqlNoValue);

    sqlField s;
    // The first argument adds bits and the second removes them: 1 becomes 1 | 18 = 19, then loses
    // 1 and gives 18.
    s.SetStyle(1).ModifyStyle(2 | 16, 1);
    EXPECT_EQ(s.GetStyle(), 18);
    EXPECT_TRUE(s.IsAutoIncrement());
    EXPECT_TRUE(s.IsGenerated());
    EXPECT_FALSE(s.IsNullable());
    s.SetReadOnly(true);
    EXPECT_TRUE(s.IsReadOnly());
    s.SetReadOnly(false);
    EXPECT_EQ(s.GetStyle(), 18);
    EXPECT_TRUE(sqlField().SetStyle(4).IsGenerated());
    EXPECT_TRUE(sqlField().SetStyle(8).IsGenerated());
    // The bits that make a field generated are 2, 4 and 8: the last two count alone above, and
    // since 16 does not count here, 18 was generated through its 2.
    EXPECT_FALSE(sqlField().SetStyle(16 | 64 | 128 | 1).IsGenerated());
}

TEST(sqlField, CopyKeepsEveryProperty)
{
    sqlField f(new sqlChar(sqlTypeVarchar, 30, "Dupont"), "Nom");
    // Each property gets a value unlike its default, and the label differs from the name, so one
    // forgotten or mixed up by the copy shows. The style 81 is 64 + 16 + 1.
    f.SetLabel("Nom du coureur").SetFormat("%-10s").SetDefault("''").SetTypeName("string").SetStyle(81).SetAlignment(
        2);
    f.SetWidthActive(14);
    const sqlField c(f);
    EXPECT_EQ(c.GetName(), "Nom");
    EXPECT_EQ(c.GetLabel(), "Nom du coureur");
    EXPECT_EQ(c.GetFormat(), "%-10s");
    EXPECT_EQ(c.GetDefault(), "''");
    EXPECT_EQ(c.GetTypeName(), "string");
    EXPECT_EQ(c.GetStyle(), 81);
    EXPECT_EQ(c.GetAlignment(), 2);
    EXPECT_EQ(c.GetWidth(), 30);
    EXPECT_EQ(c.GetWidthActive(), 14);
    // The copy has its own value object; sharing one would let a change in either field show in
    // the other.
    EXPECT_NE(c.GetDataPtr(), f.GetDataPtr());
    EXPECT_EQ(c.UnLoad(), "Dupont");
    // GetData returns a new object that the caller must delete, while GetDataPtr lends the one the
    // field keeps.
    std::unique_ptr<sqlData> clone(f.GetData());
    EXPECT_EQ(clone->UnLoad(), "Dupont");
    EXPECT_EQ(sqlField().GetData(), nullptr);
}

// A copy and its source change their texts apart, whichever changes first,
// and so do the copies of a field that never had a text.
TEST(sqlField, CopiesChangeTheirTextsApart)
{
    sqlField source(new sqlLong(), "Rang");
    source.SetFormat("%d");
    sqlField copy(source);
    const sqlField second(source);
    copy.SetLabel("Clt").SetDefault("0");
    // The label took the name "Rang" at construction and is stored apart from it, so renaming the
    // source leaves its label alone.
    source.SetName("Clt").SetTypeName("int");
    // name|label|format|default|type name
    const auto texts = [](const sqlField& f) {
        return f.GetName() + "|" + f.GetLabel() + "|" + f.GetFormat() + "|" + f.GetDefault() + "|" + f.GetTypeName();
    };
    EXPECT_EQ(texts(source), "Clt|Rang|%d||int");
    EXPECT_EQ(texts(copy), "Rang|Clt|%d|0|");
    EXPECT_EQ(texts(second), "Rang|Rang|%d||");

    // A text read before a change stays readable, whoever else held it.
    auto first = std::make_unique<sqlField>(new sqlLong(), "Temps");
    sqlField kept(*first);
    // A reference, not a copy: it stays valid only if neither the label change nor the destruction
    // of the other field frees the string.
    const wxString& name = kept.GetName();
    kept.SetLabel("Tps");
    first.reset();
    EXPECT_EQ(name, "Temps");

    sqlField bare;
    sqlField bareCopy(bare);
    bareCopy.SetName("Dossard");
    EXPECT_EQ(bare.GetName(), "");
    EXPECT_EQ(bareCopy.GetName(), "Dossard");
    EXPECT_EQ(bareCopy.GetLabel(), "");
}

TEST(sqlField, ForwardsToItsValue)
{
    sqlField n(new sqlLong(), "N");
    n.SetFormat("%04ld");
    EXPECT_TRUE(n.SetLong(42));
    EXPECT_EQ(n.GetString(), "0042"); // the field's format
    EXPECT_EQ(n.GetString("%ld"), "42");
    // Leading digits are enough for success; the rest of the text is ignored.
    EXPECT_TRUE(n.Set("17abc"));
    EXPECT_EQ(n.GetLong(), 17);
    EXPECT_EQ(n.GetSQL(), "17");
    EXPECT_TRUE(n.IsNumber());
    n.SetNull();
    // The second argument replaces a null value, as the argument of GetLong does below.
    EXPECT_EQ(n.GetString("", "-"), "-");
    EXPECT_EQ(n.GetLong(-5), -5);

    // Without a value every operation answers its neutral result.
    sqlField none;
    EXPECT_EQ(none.GetType(), sqlTypeNone);
    EXPECT_TRUE(none.IsNull());
    EXPECT_FALSE(none.IsString() || none.IsNumber() || none.IsDouble() || none.IsDate());
    EXPECT_EQ(none.GetSize(), -1);
    EXPECT_EQ(none.GetLong(9), 9);
    EXPECT_EQ(none.GetShort(9), 9);
    EXPECT_DOUBLE_EQ(none.GetDouble(1.5), 1.5);
    EXPECT_FALSE(none.GetDateTime().IsValid());
    EXPECT_FALSE(none.SetLong(1) || none.SetShort(1) || none.SetDouble(1) || none.SetDateTime(wxDateTime::Now()));
    EXPECT_EQ(none.GetString("", "x"), "x");
    EXPECT_FALSE(none.Set("1"));
    EXPECT_FALSE(none.Load("1"));
    EXPECT_EQ(none.GetSQL(), "");
    // Nothing is checked afterwards: the call only has to return without a value to act on.
    none.SetNull(false);
}

TEST(sqlField, DateAndHolderViews)
{
    sqlField d, t, s, l;
    d.SetType(10);
    t.SetType(12);
    s.SetType(11);
    l.SetType(5);
    EXPECT_NE(d.GetDate(), nullptr);
    EXPECT_EQ(d.GetDatetime(), nullptr);
    EXPECT_NE(t.GetDatetime(), nullptr);
    EXPECT_EQ(t.GetSmallDatetime(), nullptr);
    EXPECT_NE(s.GetSmallDatetime(), nullptr);
    EXPECT_NE(s.GetDatetime(), nullptr); // a small date-time is a date-time
    EXPECT_EQ(l.GetDate(), nullptr);

    sqlField any, node, object;
    any.SetType(14);
    node.SetType(16);
    object.SetType(15);
    // Both objects live on the stack and are destroyed before the fields declared above them, so
    // the fields may only keep their addresses and must not free them.
    wxXmlNode xml(wxXML_ELEMENT_NODE, "x");
    wxObject obj;
    EXPECT_TRUE(any.SetAny(wxAny(3)));
    EXPECT_TRUE(node.SetNode(&xml));
    EXPECT_TRUE(object.SetObject(&obj));
    // A setter for another kind of holder is refused, not converted.
    EXPECT_FALSE(l.SetAny(wxAny(3)));
    EXPECT_FALSE(any.SetNode(&xml));
    EXPECT_FALSE(node.SetObject(&obj));
    EXPECT_FALSE(sqlField().SetAny(wxAny(3)));
    EXPECT_EQ(static_cast<sqlNode*>(node.GetDataPtr())->GetNode(), &xml);
    EXPECT_EQ(static_cast<sqlObject*>(object.GetDataPtr())->GetObject(), &obj);
}

TEST(sqlField, CopiesValuesByTypeOrText)
{
    sqlField text(new sqlChar(), "T"), number(new sqlLong(), "N"), other(new sqlLong(), "M");
    sqlLong answer(42);
    // The classes differ, so the number travels as the text "42"; in the other direction "12abc"
    // is read up to its digits and gives 12.
    EXPECT_TRUE(text.SetValue(&answer));
    EXPECT_EQ(text.UnLoad(), "42");
    text.Set("12abc");
    EXPECT_TRUE(number.SetValue(text));
    EXPECT_EQ(number.GetLong(), 12);
    // GetValue writes into its argument, the reverse of SetValue.
    EXPECT_TRUE(number.GetValue(other));
    EXPECT_EQ(other.GetLong(), 12);
    sqlChar target;
    EXPECT_TRUE(number.GetValue(&target));
    EXPECT_EQ(target.GetText(), "12");
    sqlField none;
    EXPECT_FALSE(none.SetValue(&answer));
    EXPECT_FALSE(number.SetValue(nullptr));
    EXPECT_FALSE(number.GetValue(none));

    // Dates copy through their parts, also between the two date-time classes.
    sqlField when, small;
    when.SetType(12);
    small.SetType(11);
    when.Load("2021/12/10 08:05:03.007");
    EXPECT_TRUE(small.SetValue(when));
    // The milliseconds from ".007" must survive the copy into the small date-time.
    EXPECT_EQ(small.GetDatetime()->GetMillisecond(), 7);
}

TEST(sqlField, Compare)
{
    // The order is no value, then null, then a real value; two fields without a value are equal.
    sqlField none, nullValue(new sqlLong(), "a"), one(new sqlLong(1), "b");
    EXPECT_EQ(none.Compare(nullValue), -1);
    EXPECT_EQ(none.Compare(sqlField()), 0);
    EXPECT_EQ(one.Compare(none), 1);
    EXPECT_EQ(one.Compare(nullValue), 1);
    EXPECT_EQ(nullValue.Compare(one), -1);
    EXPECT_EQ(one.Compare(one), 0);
    sqlLong two(2);
    // Only the sign is checked here, not an exact -1.
    EXPECT_LT(one.Compare(&two), 0);
    // The cast selects the overload taking a pointer; a null pointer counts as no value.
    EXPECT_EQ(none.Compare(static_cast<const sqlData*>(nullptr)), 0);
}

TEST(sqlField, SqlTextHelpers)
{
    // Quotes are doubled and nothing else: a backslash is a character like
    // any other, so a literal names the value stored.
    EXPECT_EQ(sqlField::EscapeQuote("l'eau"), "l''eau");
    EXPECT_EQ(sqlField::EscapeQuote("O\\'Brien"), "O\\''Brien");
    EXPECT_EQ(sqlField::EscapeQuote("a\\b"), "a\\b");
    EXPECT_EQ(sqlField::EscapeQuote("abc\\"), "abc\\");
    EXPECT_EQ(sqlChar::Quote("O\\'Brien"), "'O\\''Brien'");
    EXPECT_EQ(sqlField::EscapeBackslash("l'eau"), "l\\'eau");

    struct Case
    {
        const char* list;
        // Allows plain numbers to stay unquoted, decided item by item: "1, x" gives 1 bare and 'x'
        // quoted. An exponent is not taken as a number, so "1e5" is quoted.
        bool numeric;
        // Starts and ends with a space so it can be joined to other SQL. One item gives "=",
        // several give "In". A single item uses the list as written, which is why "5," keeps its
        // comma and is quoted.
        const char* clause;
    } cases[] = {
        {"a,b", false, " In ('a','b') "},
        {"a", false, " = 'a' "},
        {"a, b ,c", false, " In ('a','b','c') "},
        {"1,2", true, " In (1,2) "},
        {"1, x", true, " In (1,'x') "},
        {"1,2", false, " In ('1','2') "},
        {"12", true, " = 12 "},
        {"-1.5", true, " = -1.5 "},
        {"12", false, " = '12' "},
        {"1e5", true, " = '1e5' "},
        {"x", true, " = 'x' "},
        {"5,", true, " = '5,' "}, // the trailing empty part is dropped: one item
        {"l'eau,b", false, " In ('l''eau','b') "},
        {"O\\'Brien,b", false, " In ('O\\''Brien','b') "},
        {"O\\'Brien", false, " = 'O\\''Brien' "},
        {"x\\", true, " = 'x\\' "},
        {"1 or 1=1", true, " = '1 or 1=1' "},
        {"", false, " = '' "},
        {"a,,b", false, " In ('a','','b') "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sqlField::MakeInClause(c.list, c.numeric), c.clause) << c.list;

    // Parts are trimmed and an inner empty one is kept, but the one after the last separator is
    // dropped: a, b, empty, c.
    const wxArrayString parts = sqlField::SplitList(" a | b||c |", '|');
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0], "a");
    EXPECT_EQ(parts[2], "");
    EXPECT_EQ(parts[3], "c");
    // With a space as separator, a run of spaces counts once and leaves no empty part between a
    // and b.
    EXPECT_EQ(sqlField::SplitList("a  b", ' ').size(), 2u);
    EXPECT_EQ(sqlField::SplitList("", ',').size(), 0u);
}
