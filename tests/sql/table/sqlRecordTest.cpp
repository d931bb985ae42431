/*
 * Exercises a record as an ordered list of fields that can be reached by position or by name. Most
 * tests build one with Fill, change it through setters, text lines or copies, then read it back as
 * a separated line, a list of names or typed values. Where a call is expected to fail, an
 * AssertCounter is alive around it, so the number of assertions raised is checked together with
 * the returned value. Two tests put the look-up by name under load, one by changing a wide record
 * between look-ups, the other by reading one record from several threads.
 */
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <wx/xml/xml.h>

#include "sqlAny.h"
#include "sqlChrono.h"
#include "sqlDate.h"
#include "sqlRecord.h"
#include "sqlTable.h"
#include "testSupport.h"

namespace
{
// Dossard (long), Nom (text), Tps (chrono)
void Fill(sqlRecord& r)
{
    // The order matters: the tests address these fields as 0, 1 and 2, and use 3 as the first
    // index out of range. Fields are handed over as bare pointers and the tests never delete them.
    r.AddField(new sqlField(new sqlLong(), "Dossard"));
    r.AddField(new sqlField(new sqlChar(), "Nom"));
    r.AddField(new sqlField(new sqlChrono(), "Tps"));
}
} // namespace

// Two fields may carry the same name. Whatever goes by name then acts on the first of them, and
// the second can be reached by position only.
TEST(sqlRecord, DuplicateNamesReachTheFirstField)
{
    sqlRecord r;
    r.AddField(new sqlField(new sqlLong(), "A"));
    r.AddField(new sqlField(new sqlLong(), "A"));
    EXPECT_EQ(r.GetIndex("A"), 0);
    EXPECT_EQ(r.GetIndex("a"), -1); // case-sensitive
    EXPECT_EQ(r.GetIndex(" A"), -1);
    // The 7 lands in field 0 alone, so field 1 must still be null.
    EXPECT_TRUE(r.SetLongByName("A", 7));
    EXPECT_EQ(r.GetInt(0), 7);
    EXPECT_TRUE(r.IsNull(1));
    // The format pads 7 to three digits, "007", and is stored on the first field only: the format
    // of field 1 stays empty.
    r.SetFormatByName("A", "%03ld");
    EXPECT_EQ(r.GetStringByName("A"), "007");
    EXPECT_EQ(r.GetFormat(1), "");
    EXPECT_EQ(r.GetFieldByName("A"), r.GetField(0));
    EXPECT_EQ(r.GetValueByName("A"), r.GetValue(0));
    EXPECT_EQ(r.GetNames(","), "A,A");
}

// A record of many fields is found by name through an index made after a
// few look-ups: whatever changes its fields, each name must still lead
// where a pass over the fields leads (the first field of that name).
TEST(sqlRecord, LookUpsByNameFollowEveryChangeOfAWideRecord)
{
    sqlTable table("wide");
    for (int i = 0; i < 40; ++i)
        table.AddColumn(new sqlField(new sqlLong(), wxString::Format("C%d", i)));
    // The record is const here, yet GetField hands out a field that can be renamed. Such a rename
    // passes through no method of the record or the table, and look-ups must notice it all the
    // same.
    const sqlRecord& r = *table.GetRecord();
    // The reference answer: it walks the fields by position and stops at the first match, or gives
    // -1. It uses no look-up by name, so it can judge GetIndex after any change.
    const auto scan = [&r](const wxString& name) {
        for (int i = 0; i < r.GetCount(); ++i)
            if (r.GetName(i) == name)
                return i;
        return -1;
    };
    // The steps add up, each starting from the columns the one before left, so their order
    // matters. For example C2 is at 2 and, after the second rename, also at 30. The insertion
    // shifts them to 3 and 31, then the removal at 3 takes the first one away, and C2 must now
    // lead to the other, at 30.
    struct Step
    {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"as built", [] {}},
        {"a field renamed through its pointer", [&] { r.GetField(5)->SetName("Renamed"); }},
        {"a field renamed to an earlier one's name", [&] { r.GetField(30)->SetName("C2"); }},
        {"a field renamed to a later one's name", [&] { r.GetField(1)->SetName("C39"); }},
        {"a column inserted first", [&] { table.InsertColumn(0, new sqlField(new sqlLong(), "C20")); }},
        {"a column removed", [&] { table.RemoveColumnAt(3, 1); }},
        {"a column moved", [&] { table.MoveColumn(0, 25); }},
        {"a column renamed by the table", [&] { table.SetColumnName(10, "Nom"); }},
        {"an accented name", [&] { table.SetColumnName(11, wxString::FromUTF8("Catégorie")); }},
    };
    // "Absent" matches no column at any step and must give -1 throughout. The others are names
    // that appear, disappear or become double along the way: "Nom" gives -1 until its step, "C5"
    // gives -1 once its column is renamed.
    const wxString probes[] = {
        "C0", "C2", "C5", "C20", "C39", "Renamed", "Nom", "Absent", wxString::FromUTF8("Catégorie")};
    for (const Step& step : steps)
    {
        // Made once, before the rounds. Each step ends with 12 rounds of 9 names, so from the
        // second step on a change meets a record already looked up many times, and an index made
        // earlier must not answer for the old names.
        step.change();
        // Enough rounds for the index to be made, then read through it.
        for (int round = 0; round < 12; ++round)
            for (const wxString& name : probes)
            {
                // ASSERT stops at the first mismatch, and the round in the message tells whether
                // the early look-ups failed or the later ones.
                ASSERT_EQ(r.GetIndex(name), scan(name)) << step.what << ", " << name << ", round " << round;
                // GetIndexLocal takes bytes and a length, here in ISO 8859-1, where the accented
                // letter is a single byte: "Catégorie" is 9 bytes long, against 10 in UTF-8. The
                // buffer is kept in a variable because data() points into it.
                const wxScopedCharBuffer local = name.mb_str(wxConvISO8859_1);
                ASSERT_EQ(r.GetIndexLocal(local.data(), local.length()), scan(name)) << step.what << ", " << name;
            }
    }
    // A copy shares the index; a rename in the copy leaves the source as it was.
    sqlRecord copy(r, true);
    // Without this the checks below could pass with -1 on both sides, and the rename would go
    // through a field that was not found.
    ASSERT_GE(scan("Nom"), 0);
    EXPECT_EQ(copy.GetIndex("Nom"), scan("Nom"));
    copy.GetField(copy.GetIndex("Nom"))->SetName("Other");
    EXPECT_EQ(copy.GetIndex("Nom"), -1);
    // scan still reads the source, where the field is called "Nom". The copy has the same order,
    // so the renamed field must be found at that same position.
    EXPECT_EQ(copy.GetIndex("Other"), scan("Nom"));
    EXPECT_EQ(r.GetIndex("Nom"), scan("Nom"));
    EXPECT_EQ(r.GetIndex("Other"), -1);
}

// Threads reading one record may each come to make its index: one is kept,
// and every look-up answers right meanwhile.
TEST(sqlRecord, ThreadsLookingUpOneRecordShareOneIndex)
{
    // A new record each round, so that every round starts without an index and the threads can
    // meet while it is being made.
    for (int round = 0; round < 20; ++round)
    {
        sqlRecord r;
        for (int i = 0; i < 64; ++i)
            r.AddField(new sqlField(new sqlLong(), wxString::Format("F%d", i)));
        // The names made before the threads start: texts are not shared
        // between threads.
        std::vector<wxString> names;
        for (int i = 0; i < 64; ++i)
            names.push_back(wxString::Format("F%d", i));
        // The threads only count their errors, in an atomic since all four may add to it. The
        // check itself is made by the main thread after the joins.
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        // All four threads ask for the names in the same order from F0 on, which makes them likely
        // to need the index at the same moment. The 200 look-ups are three passes over the 64
        // names and 8 more.
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                for (int k = 0; k < 200; ++k)
                    if (r.GetIndex(names[static_cast<size_t>(k % 64)]) != k % 64)
                        ++wrong;
            });
        // The threads hold references to the record, the names and the counter, so they must be
        // joined before these go out of scope at the end of the round.
        for (std::thread& thread : threads)
            thread.join();
        ASSERT_EQ(wrong.load(), 0) << "round " << round;
    }
}

// With three fields, 3 and -1 are out of range and "X" is no name. Getters answer null, empty,
// zero or the default they were given, and setters answer false.
TEST(sqlRecord, AccessorsOutOfRangeAnswerNeutrally)
{
    sqlRecord r;
    Fill(r);
    struct Case
    {
        const char* name;
        // Stored as a function so that the call runs inside the loop, while the counter of its
        // case is alive, and not when the array is built.
        std::function<bool()> check;
        // GetValue, GetName, GetLabel and SetAny are silent on a bad index, hence 0. A look-up by
        // name can still assert where its indexed twin does not: GetValue expects 0 and
        // GetValueByName 1.
        long asserts;
    } cases[] = {
        {"GetField", [&] { return r.GetField(3) == nullptr; }, 1},
        {"GetFieldByName", [&] { return r.GetFieldByName("X") == nullptr; }, 1},
        {"GetValue", [&] { return r.GetValue(-1) == nullptr; }, 0},
        {"GetValueByName", [&] { return r.GetValueByName("X") == nullptr; }, 1},
        {"GetName", [&] { return r.GetName(3).empty(); }, 0},
        {"GetLabel", [&] { return r.GetLabel(3).empty(); }, 0},
        {"GetFormat", [&] { return r.GetFormat(3).empty(); }, 1},
        {"GetTypeNameByName", [&] { return r.GetTypeNameByName("X").empty(); }, 1},
        {"GetStyle", [&] { return r.GetStyle(-1) == 0; }, 1},
        {"GetAlignment", [&] { return r.GetAlignment(3) == 0; }, 1},
        {"GetWidth", [&] { return r.GetWidth(3) == 0; }, 1},
        {"GetWidthActive", [&] { return r.GetWidthActive(3) == 0; }, 1},
        {"GetType", [&] { return r.GetType(3) == 0; }, 1},
        {"GetSize", [&] { return r.GetSize(3) == 0; }, 1},
        {"GetString", [&] { return r.GetString(3, "", "x").empty(); }, 1},
        {"GetShort", [&] { return r.GetShort(3, 4) == 4; }, 1},
        {"GetIntByName", [&] { return r.GetIntByName("X", 4) == 4; }, 1},
        {"GetDouble", [&] { return r.GetDouble(3, 4.5) == 4.5; }, 1},
        {"GetDateTime", [&] { return !r.GetDateTime(3).IsValid(); }, 1},
        {"GetDate", [&] { return r.GetDate(3) == nullptr; }, 1},
        {"GetDatetime", [&] { return r.GetDatetime(3) == nullptr; }, 1},
        {"GetSmallDatetime", [&] { return r.GetSmallDatetime(3) == nullptr; }, 1},
        {"Set", [&] { return !r.Set(3, "1"); }, 1},
        {"SetLongByName", [&] { return !r.SetLongByName("X", 1); }, 1},
        {"SetShort", [&] { return !r.SetShort(3, 1); }, 1},
        {"SetDouble", [&] { return !r.SetDouble(3, 1); }, 1},
        {"SetDateTime", [&] { return !r.SetDateTime(3, wxDateTime::Now()); }, 1},
        {"SetAny", [&] { return !r.SetAny(3, wxAny(1)); }, 0},
        {"SetAnyByName", [&] { return !r.SetAnyByName("X", wxAny(1)); }, 1},
        {"SetNodeByName", [&] { return !r.SetNodeByName("X", nullptr); }, 1},
        {"SetObjectByName", [&] { return !r.SetObjectByName("X", nullptr); }, 1},
        {"GetSQL", [&] { return r.GetSQL(3).empty(); }, 1},
    };
    for (const auto& c : cases)
    {
        // One counter per case, so that the assertions of one accessor do not add to the count of
        // the next.
        AssertCounter asserts;
        EXPECT_TRUE(c.check()) << c.name;
        EXPECT_EQ(asserts.Count(), c.asserts) << c.name;
    }
    // Setters of properties change nothing on a bad index.
    AssertCounter asserts;
    r.SetName(3, "x");
    r.SetLabelByName("X", "x");
    r.SetStyle(-1, 0);
    r.ModifyStyleByName("X", 1, 0);
    r.SetWidth(3, 1);
    // One assertion for each of the five calls above.
    EXPECT_EQ(asserts.Count(), 5);
    EXPECT_EQ(r.GetNames(","), "Dossard,Nom,Tps");
}

// An index of -1 means the whole record: IsNull(-1) is true while no field has a value, and
// SetNull(-1) applies to all fields. One field set is enough to make IsNull(-1) false.
TEST(sqlRecord, NullOfOneFieldOrOfAll)
{
    sqlRecord r;
    Fill(r);
    EXPECT_TRUE(r.IsNull(-1));
    r.SetLong(0, 5);
    EXPECT_FALSE(r.IsNull(-1));
    // Past the end the answer is false, unlike -1: an index of 7 is neither a null field nor the
    // whole record.
    EXPECT_FALSE(r.IsNull(7));
    EXPECT_FALSE(r.IsNullByName("Dossard"));
    EXPECT_TRUE(r.IsNullByName("Nom"));
    r.Set(1, "Dupont");
    r.SetNull(-1);
    EXPECT_TRUE(r.IsNull(0) && r.IsNull(1) && r.IsNull(2));
    // Clears the null state without giving a value: field 0 counts as not null from here on.
    r.SetNull(-1, false);
    EXPECT_FALSE(r.IsNull(0));
    AssertCounter asserts;
    // GetIndex gives -1 for an unknown name, and -1 means all fields to SetNull. The check on
    // field 0 shows that a misspelt name does not null the whole record.
    r.SetNullByName("X", true);
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_FALSE(r.IsNull(0));
    r.SetNullByName("Dossard");
    EXPECT_TRUE(r.IsNull(0));
    // A record without fields has nothing that is not null, so it counts as null.
    EXPECT_TRUE(sqlRecord().IsNull(-1));
}

// The line must have as many parts as the record has fields. Otherwise the load returns false,
// raises one assertion and leaves the earlier values in place. Blanks around a part are dropped,
// and an empty part between two separators still counts as one.
TEST(sqlRecord, LoadFromString)
{
    struct Case
    {
        const char* text;
        bool ok;
        // UnLoadLine writes a separator after every field, the last one included, so three fields
        // end in a third bar that the loaded text did not have.
        const char* unloaded; // the record's line afterwards
    } cases[] = {
        {"12|Dupont|83456", true, "12|Dupont|83456|"},
        {" 12 | Dupont |83456 ", true, "12|Dupont|83456|"},
        {"12||83456", true, "12||83456|"},
        {"12|Dupont|", false, "1|x|1|"}, // trailing separator: two parts for three fields
        {"12|Dupont|83456|9", false, "1|x|1|"},
        {"", false, "1|x|1|"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        sqlRecord r;
        Fill(r);
        // Known values to start from: after a refused line the record must still unload as
        // "1|x|1|", which shows that no part was written before the count was found wrong.
        r.LoadFromString("1|x|1", '|');
        AssertCounter asserts;
        EXPECT_EQ(r.LoadFromString(c.text, '|'), c.ok);
        EXPECT_EQ(asserts.Count(), c.ok ? 0 : 1);
        EXPECT_EQ(r.UnLoadLine('|'), c.unloaded);
    }
}

// Two ways to write a record as text: UnLoadLine closes each field with the separator, GetStrings
// puts it between fields and applies each field's format.
TEST(sqlRecord, TextLines)
{
    sqlRecord r;
    Fill(r);
    EXPECT_EQ(r.UnLoadLine('|'), "|||");
    sqlRecord two;
    two.AddField(new sqlField(new sqlChar(), "a"));
    two.AddField(new sqlField(new sqlChar(), "b"));
    EXPECT_EQ(two.UnLoadLine(';'), ";;");
    // Both kinds of line ending become <BR>, so that a text of several lines still unloads as a
    // single line.
    two.Set(0, "ligne 1\r\nligne 2\n");
    two.Set(1, "fin");
    EXPECT_EQ(two.UnLoadLine(';'), "ligne 1<BR>ligne 2<BR>;fin;");
    r.SetLong(0, 12);
    r.SetFormat(0, "%04ld");
    r.Set(1, "Dupont");
    // The format "%04ld" turns 12 into 0012. Tps is null and writes nothing, so the text ends with
    // the separator that precedes it.
    EXPECT_EQ(r.GetStrings(", "), "0012, Dupont, ");
    // A field without value writes nothing, its separator stays.
    sqlRecord holes;
    holes.AddField(new sqlField());
    holes.AddField(new sqlField(new sqlLong(3), "x"));
    EXPECT_EQ(holes.UnLoadLine('|'), "|3|");
}

// Three kinds of copy: CopyTo goes by position, CopyToByName by equal names, CopyToMapped by names
// with a prefix taken off and a prefix or suffix added.
TEST(sqlRecord, CopiesBetweenRecords)
{
    sqlRecord three, five;
    Fill(three);
    Fill(five);
    five.AddField(new sqlField(new sqlLong(8), "X"));
    five.AddField(new sqlField(new sqlLong(9), "Y"));
    three.LoadFromString("12|Dupont|83456", '|');
    // Only the first three positions have a source, so X and Y keep their 8 and 9.
    three.CopyTo(five);
    EXPECT_EQ(five.UnLoadLine('|'), "12|Dupont|83456|8|9|");

    // A time that holds -1 without being null, and a null rank, survive
    // field and record copies as they are.
    sqlRecord timed;
    Fill(timed);
    timed.AddField(new sqlField(new sqlRanking(), "Clt"));
    ASSERT_TRUE(timed.LoadFromString("12|Dupont|-1|3", '|'));
    // The rank was loaded as 3 and is then made null: it unloads as nothing, while the time
    // holding -1 unloads as "-1". A copy that took -1 for null, or dropped the null state, would
    // change this line.
    timed.GetField(3)->SetNull(true);
    ASSERT_EQ(timed.UnLoadLine('|'), "12|Dupont|-1||");
    sqlRecord target;
    Fill(target);
    // Starts at 5, so that an empty last part can only come from the null being copied over.
    target.AddField(new sqlField(new sqlRanking(5), "Clt"));
    timed.CopyTo(target);
    EXPECT_EQ(target.UnLoadLine('|'), "12|Dupont|-1||");
    EXPECT_EQ(sqlRecord(timed).UnLoadLine('|'), "12|Dupont|-1||");
    sqlField field(new sqlChrono(83000), "Tps");
    field.SetValue(*timed.GetField(2));
    EXPECT_EQ(field.UnLoad(), "-1");
    EXPECT_FALSE(field.IsNull());

    // By name, through the canonical text.
    sqlRecord other;
    // The fields stand in another order than in the source and are texts, so the copy must match
    // by name and convert the numbers.
    other.AddField(new sqlField(new sqlChar(), "Tps"));
    other.AddField(new sqlField(new sqlChar(), "Dossard"));
    {
        AssertCounter asserts;
        three.CopyToByName(other);
        // In the source "Nom" stands before "Tps", so a missing name must not stop the copy: Tps
        // still arrives as 83456.
        EXPECT_EQ(asserts.Count(), 1); // "Nom" is missing
    }
    EXPECT_EQ(other.UnLoadLine('|'), "83456|12|");

    // Mapped: strip S, prefix P.
    sqlRecord src, dst;
    src.AddField(new sqlField(new sqlLong(1), "S_a"));
    src.AddField(new sqlField(new sqlLong(2), "b"));
    src.AddField(new sqlField(new sqlLong(3), "S_c"));
    dst.AddField(new sqlField(new sqlLong(), "P_a"));
    dst.AddField(new sqlField(new sqlLong(), "P_b"));
    dst.AddField(new sqlField(new sqlChar(), "P_c"));
    // S_a loses S_, gains P_ and fills P_a with 1, and S_c fills the text field P_c with 3. The
    // field b does not begin with S_, so it is passed over and P_b stays null although it exists.
    src.CopyToMapped(dst, "P_", "S_", "");
    EXPECT_EQ(dst.UnLoadLine('|'), "1||3|");
    sqlRecord suffixed;
    suffixed.AddField(new sqlField(new sqlLong(), "b_2"));
    // Only a suffix is added here: b becomes b_2 and brings its 2, while the other two names match
    // nothing.
    src.CopyToMapped(suffixed, "", "", "_2");
    EXPECT_EQ(suffixed.GetInt(0), 2);
}

TEST(sqlRecord, CopyConstructorAndStructure)
{
    sqlRecord r;
    Fill(r);
    // Fields 0 and 2 get styles and Nom keeps the one it was built with. The copy made with false
    // further down leaves out exactly these two.
    r.GetField(0)->SetStyle(1 | 2 | 16);
    r.GetField(2)->SetStyle(1 | 4);
    r.SetLong(0, 5);
    r.Set(1, "Dupont");
    const sqlRecord all(r);
    EXPECT_EQ(all.GetCount(), 3);
    EXPECT_EQ(all.GetInt(0), 5);
    EXPECT_TRUE(all.IsEqual(r));
    const sqlRecord userOnly(r, false);
    EXPECT_EQ(userOnly.GetNames(","), "Nom");

    // True picks the null fields, false the others; Tps is the only one never set. The caller owns
    // the returned record, hence the unique_ptr.
    std::unique_ptr<sqlRecord> nulls(r.ExtractFields(true));
    EXPECT_EQ(nulls->GetNames(","), "Tps");
    std::unique_ptr<sqlRecord> filled(r.ExtractFields(false));
    EXPECT_EQ(filled->GetNames(","), "Dossard,Nom");

    sqlRecord copy(r);
    copy.SetLong(0, 6);
    EXPECT_FALSE(copy.IsEqual(r));
    // A record added to itself takes the fields it had at the start: 3 become 6, and those just
    // added are not read again.
    copy.AddFields(copy);
    EXPECT_EQ(copy.GetCount(), 6);
    copy.RemoveFields(1, 2);
    EXPECT_EQ(copy.GetNames(","), "Dossard,Dossard,Nom,Tps");
    // The count may run past the end: from index 3 only Tps is left, so one field goes instead of
    // ten.
    copy.RemoveFields(3, 10);
    EXPECT_EQ(copy.GetNames(","), "Dossard,Dossard,Nom");
    // A start past the end or below zero removes nothing, and the three fields stay.
    copy.RemoveFields(5, 1);
    copy.RemoveFields(-1, 1);
    EXPECT_EQ(copy.GetCount(), 3);
    copy.InsertField(1, new sqlField(new sqlDate(), "Date"));
    EXPECT_EQ(copy.GetNames(","), "Dossard,Date,Dossard,Nom");
    EXPECT_NE(copy.GetDate(1), nullptr);
    copy.RemoveAllFields();
    EXPECT_EQ(copy.GetCount(), 0);
    EXPECT_FALSE(copy.IsEqual(r));

    sqlRecord a, b;
    a.AddField(new sqlField());
    b.AddField(new sqlField());
    EXPECT_TRUE(a.IsEqual(b)); // two fields without value are equal
}

// A copy's fields and values are its own: changed, replaced and removed
// while its source is gone and a copy of it lives on. Values of every kind:
// numbers and texts copied in place, a holder that is not, no value at all.
TEST(sqlRecord, CopiesOutliveTheirSourceAndEachOther)
{
    const wxString longText(wxUniChar('x'), 200);
    auto source = std::make_unique<sqlRecord>();
    Fill(*source);
    source->AddField(new sqlField(new sqlAny(), "Libre"));
    source->AddField(new sqlField());
    source->SetLong(0, 12);
    source->Set(1, longText);
    source->SetLong(2, 61234);
    source->SetAny(3, wxAny(wxString("held")));
    auto copy = std::make_unique<sqlRecord>(*source);
    // The source is destroyed before the copy is read, so anything the two still shared without
    // keeping it alive would fail here.
    source.reset();
    ASSERT_EQ(copy->GetCount(), 5);
    EXPECT_EQ(copy->GetInt(0), 12);
    EXPECT_EQ(copy->GetString(1), longText);
    EXPECT_EQ(copy->GetInt(2), 61234);
    // The copied value must keep its own class, and the cast is checked first because the next
    // line reads through it.
    ASSERT_NE(dynamic_cast<sqlAny*>(copy->GetValue(3)), nullptr);
    EXPECT_EQ(dynamic_cast<sqlAny*>(copy->GetValue(3))->GetAny().As<wxString>(), "held");
    EXPECT_EQ(copy->GetValue(4), nullptr);

    // Taken before the changes below, so it must keep the first values whatever happens to the
    // record it was copied from.
    const sqlRecord second(*copy);
    copy->GetField(1)->SetData(new sqlChar());
    copy->Set(1, "Martin");
    // Replaces the value object itself, and its type with it: the field Tps goes from a time to a
    // long.
    copy->GetField(2)->SetData(new sqlLong());
    copy->SetLong(2, 7);
    copy->RemoveFields(0, 1);
    copy->AddFields(second);
    // Removing Dossard leaves four fields and the five of the second record follow. The field
    // without value has no name either, which gives the double comma and the comma at the end.
    EXPECT_EQ(copy->GetNames(","), "Nom,Tps,Libre,,Dossard,Nom,Tps,Libre,");
    EXPECT_EQ(copy->GetString(0), "Martin");
    EXPECT_EQ(copy->GetInt(1), 7);
    // The second record has now lost the record it was made from, which had also received its
    // fields; neither may have touched its values.
    copy.reset();
    EXPECT_EQ(second.GetInt(0), 12);
    EXPECT_EQ(second.GetString(1), longText);
    EXPECT_EQ(second.GetInt(2), 61234);
    ASSERT_NE(dynamic_cast<sqlAny*>(second.GetValue(3)), nullptr);
    EXPECT_EQ(dynamic_cast<sqlAny*>(second.GetValue(3))->GetAny().As<wxString>(), "held");
}

TEST(sqlRecord, HolderValues)
{
    sqlRecord r;
    r.AddField(new sqlField(new sqlAny(), "any"));
    r.AddField(new sqlField(new sqlNode(), "node"));
    r.AddField(new sqlField(new sqlObject(), "object"));
    // Both objects live on the stack and are passed by address, so the record must not delete
    // them.
    wxXmlNode node(wxXML_ELEMENT_NODE, "n");
    wxObject object;
    EXPECT_TRUE(r.SetAnyByName("any", wxAny(4)));
    EXPECT_TRUE(r.SetNodeByName("node", &node));
    EXPECT_TRUE(r.SetObjectByName("object", &object));
    // Each setter accepts only a field holding its own kind of value; aimed at another holder it
    // returns false.
    EXPECT_FALSE(r.SetAny(1, wxAny(4)));
    EXPECT_FALSE(r.SetNode(2, &node));
    EXPECT_FALSE(r.SetObject(0, &object));
    EXPECT_EQ(static_cast<sqlAny*>(r.GetValue(0))->GetAny().As<int>(), 4);
    // The object was set, yet it has no SQL form, and in a text line all three holders write
    // nothing.
    EXPECT_EQ(r.GetSQL(2), "null");
    EXPECT_EQ(r.UnLoadLine('|'), "|||");
}
