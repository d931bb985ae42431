// The codex checks of a race against the reference tables, on SQLite and on
// the test MariaDB: each refusal is one error box with its message.
#include <gtest/gtest.h>

#include "myBase.h"
#include "myBaseTestSupport.h"

namespace
{
// Runs one check at a time and pairs its answer with the error box it raised, so that a table of
// cases can compare both. The rows inserted here are the committees and the nation that the checks
// look up.
class CodexCheckTest : public CompetitionTest
{
protected:
    std::initializer_list<wxString> FirstStatements() const override
    {
        // An initializer_list only refers to its array, so the list is static: with a local one
        // the caller would read storage that no longer exists.
        static const std::initializer_list<wxString> statements = {
            "Insert Into Comite (Code, Numero, Libelle) Values ('AL', 1, 'Alpes'), ('O''B', 2, 'Quote')",
            "Insert Into Nation (Code, Libelle) Values ('FRA', 'France')"};
        return statements;
    }
    // The check's answer with the one box it showed (empty when none).
    std::pair<bool, wxString> National(const char* codex, const char* activity, const char* discipline)
    {
        // Boxes pile up in prompt, so it is emptied before the call; otherwise Box would count
        // those of an earlier case.
        prompt.entries.clear();
        const bool ok = base->CheckCodexKVB(wxString::FromUTF8(codex), activity, discipline);
        return {ok, Box()};
    }
    std::pair<bool, wxString> International(const char* codex)
    {
        prompt.entries.clear();
        const bool ok = base->CheckCodexInternational(wxString::FromUTF8(codex));
        return {ok, Box()};
    }
    wxString Box()
    {
        if (prompt.entries.empty())
            return wxString();
        // These expectations do not stop the function: with several boxes the test fails but still
        // gets the first text to compare.
        EXPECT_EQ(prompt.entries.size(), 1u);
        EXPECT_EQ(prompt.entries[0].caption, "Erreur");
        return prompt.entries[0].text;
    }
};
} // namespace

TEST_P(CodexCheckTest, NationalCodexes)
{
    const wxString length = "Longueur Codex KVB Invalide !";
    const wxString letter = wxString::FromUTF8("Codex KVB Invalide : Lettre Activité incorrecte !");
    const wxString sex = "Codex KVB Invalide : Lettre Sexe Incorrecte !";
    const wxString number = "Codex KVB Invalide : Numero incorrecte !";
    const wxString final0 = "Codex KVB Invalide : Numero incorrecte ! (ne peut se terminer par 0) ";
    const auto committee = [](const char* code) {
        return wxString::FromUTF8("Codex KVB Invalide , Clé Comité ") + code + " Incorrecte !";
    };
    // A codex is read by position: activity letter, two-character committee, sex letter,
    // four-character number, as in A, AL, T, 0012. Case matters for the activity and sex letters
    // but not for the committee ("AalM0012" passes), and "NA" passes without a Comite row.
    // "AALT0000" gets the plain number message although it ends in 0, while "AALT12A0" gets the
    // final-0 message although it holds a letter.
    const struct
    {
        const char* codex;
        const char* activity;
        const char* discipline;
        wxString box; // empty: accepted
    } cases[] = {
        {"", "ALP", "SL", ""},
        {"AALT0012", "ALP", "SL", ""},
        {"AalM0012", "ALP", "SL", ""},
        {"ANAF1234", "ALP", "GS", ""},
        {"AnaT1234", "ALP", "GS", ""},
        {"AALT001", "ALP", "SL", length},
        {"AALT00123", "ALP", "SL", length},
        {"FALT0012", "ALP", "SL", letter},
        {"aALT0012", "ALP", "SL", letter},
        // "C" is the letter of the combined disciplines only.
        {"CALT0012", "FOND", "FCN", ""},
        {"CALT0012", "ALP", "SCN", ""},
        {"CALT0012", "FOND", "SP", letter},
        {"AXXT0012", "ALP", "SL", committee("XX")},
        {"AO'T0012", "ALP", "SL", committee("O'")},
        {"AALX0012", "ALP", "SL", sex},
        {"AALt0012", "ALP", "SL", sex},
        {"AALT0000", "ALP", "SL", number},
        {"AALTABCD", "ALP", "SL", number},
        {"AALT0010", "ALP", "SL", final0},
        {"AALT12A0", "ALP", "SL", final0},
    };
    for (const auto& c : cases)
    {
        const auto [ok, box] = National(c.codex, c.activity, c.discipline);
        // An empty expected box means acceptance, so one field drives both comparisons. The
        // discipline is printed because "CALT0012" occurs in several cases.
        EXPECT_EQ(ok, c.box.empty()) << c.codex << " " << c.discipline;
        EXPECT_EQ(box, c.box) << c.codex << " " << c.discipline;
    }
}

TEST_P(CodexCheckTest, InternationalCodexes)
{
    const wxString both = "\nExemple Codex : FRA1234.123 ou FRA1234.1234";
    const wxString lengthShort = "CodeX Invalide ! (Longueur Incorrecte) \nExemple Codex : FRA1234";
    const wxString lengthPoint = "CodeX Invalide ! (Longueur Incorrecte) " + both;
    const wxString form = "CodeX Invalide ! \nExemple Codex : FRA1234.123";
    // The nation is judged before the length: "F'" is too short, yet its message names the nation.
    // Accepted lengths are 7 without a point and 11 or 12 with one. "FRA1234,123" has 11
    // characters but no point, so it gets the short example; "FRA12.4.1234" has 12 and is refused
    // for its form instead.
    const struct
    {
        const char* codex;
        wxString box;
    } cases[] = {
        {"", ""},
        {"FRA1234", ""},
        {"FRA1234.123", ""},
        {"FRA1234.1234", ""},
        {"SUI1234", "CodeX Invalide , Code Nation SUI Incorrect !" + both},
        {"F'", "CodeX Invalide , Code Nation F' Incorrect !" + both},
        {"FRA1234.12", lengthPoint},
        {"FRA12345678", lengthShort},
        {"FRA1234,123", lengthShort},
        {"FRA123", lengthShort},
        {"FRA12A4", form},
        {"FRA12.4.1234", form},
        {"FRA1234.12a4", "CodeX Invalide ! " + both},
    };
    for (const auto& c : cases)
    {
        const auto [ok, box] = International(c.codex);
        EXPECT_EQ(ok, c.box.empty()) << c.codex;
        EXPECT_EQ(box, c.box) << c.codex;
    }
}

TEST_P(CodexCheckTest, TheTransferNamesTheFirstRaceWithoutCodex)
{
    // Race 2 has an empty text and race 3 a NULL, yet a single box naming race 2 is expected.
    ASSERT_TRUE(db->Run({"Insert Into Evenement (Code, Nom) Values (8, 'E')",
                         "Insert Into Epreuve (Code_evenement, Code_epreuve, Fichier_transfert) Values "
                         "(8, 1, 'AALT0012'), (8, 2, ''), (8, 3, NULL)"}));
    base->LoadEpreuve(8, -1);
    prompt.entries.clear();
    EXPECT_FALSE(base->CheckCodexTransfert());
    EXPECT_EQ(Box(), wxString::FromUTF8("L'épreuve 2 a un codex vide  !\nTransfert KVB non autorisé"));

    ASSERT_TRUE(db->Run({"Update Epreuve Set Fichier_transfert = 'AALT0013' Where Code_epreuve > 1"}));
    // The event is loaded again so that the check works on the updated rows.
    base->LoadEpreuve(8, -1);
    prompt.entries.clear();
    EXPECT_TRUE(base->CheckCodexTransfert());
    EXPECT_TRUE(prompt.entries.empty());
    // No race: nothing to refuse.
    base->LoadEpreuve(99, -1);
    EXPECT_TRUE(base->CheckCodexTransfert());
    EXPECT_TRUE(prompt.entries.empty());
}

RT_ON_EVERY_ENGINE(CodexCheckTest);
