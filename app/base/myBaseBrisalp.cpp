// The ski-school network's circuit members ("AdherentBrisalp.zip"'s file)
// into table Brisalp: a member whose key is stored is overwritten, the
// others join; with `remove` the previous members are deleted first. The
// deletion and every batch commit together: a refused batch or a cancel
// leaves the stored members as they were.
#include <iterator>

#include "advMessage.h"
#include "advString.h"
#include "advTools.h"
#include "myBase.h"
#include "myBaseLines.h"
#include "myBaseTransaction.h"
#include "sqlEngine.h"
#include "sqlField.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
wxString BrisalpText(const char* text)
{
    return wxString::FromUTF8(text);
}

void BrisalpLine(advMessage* sink, const wxString& text, int type = advMESSAGE_PLAIN)
{
    advMessage::SafeAddLine(sink, text, type);
}

constexpr int kBrisalpBatch = 100;
constexpr size_t kBrisalpFields = 17;

// A field into its column through the text setter; an empty field, or a
// column the database lacks, leaves it null.
void SetBrisalp(sqlRecord* record, const char* column, const wxString& text)
{
    const int index = record->GetIndex(column);
    if (index >= 0 && !text.empty())
        record->Set(index, text);
}

bool WriteMembers(sqlEngine& engine, sqlTable* members)
{
    const bool ok = members->GetNbRows() == 0 || engine.ReplaceAll(members);
    members->RemoveAllRows();
    return ok;
}
} // namespace

wxString myBase::CodeAdherentBrisalp(const wxString& licence)
{
    long number = 0;
    if (licence.empty() || !licence.ToLong(&number) || number < 0)
        return wxString();
    return wxString::Format("L00%07ld", number);
}

bool myBase::ImportAdherentsBrisalp(const wxString& path, bool remove)
{
    advMessage* sink = GetMessageSink();
    sqlTable* members = GetTable("Brisalp");
    if (!advTools::Assert(m_engine != nullptr && members))
        return false;
    wxString text;
    if (!ReadTextDetected(path, text))
    {
        BrisalpLine(sink, "Lecture du fichier " + path + " Impossible !", advMESSAGE_ERROR);
        return false;
    }
    myBaseTransaction transaction(*m_engine);
    if (!transaction.IsOpen())
        return false;
    bool ok = true;
    if (remove)
    {
        BrisalpLine(sink, BrisalpText("Suppression des anciens adhérents ..."));
        ok = m_engine->Query("Delete From Brisalp");
    }
    BrisalpLine(sink, BrisalpText("Importation Table Bris-Alp en cours ..."));
    members->RemoveAllRows();
    const wxString progress = "Lecture Fichier Bris-Alp " + path + " Ligne ";
    sqlRecord* record = members->GetRecord();
    const int naissance = record->GetIndex("Naissance");
    bool cancelled = false;
    wxArrayString f;
    const auto add = [&](int, const wxString& raw) {
        wxString line = raw;
        advString::ToPlainLetters(line);
        advString::Split(f, line, '\t', advString::TRIM_BOTH);
        if (f.size() >= kBrisalpFields)
        {
            record->SetNull(-1, true);
            SetBrisalp(record, "Nom", f[1]);
            SetBrisalp(record, "Prenom", f[2]);
            if (naissance >= 0 && !f[3].empty())
                record->GetField(naissance)->Load(f[3]);
            SetBrisalp(record, "Code", f[5].empty() ? CodeAdherentBrisalp(f[4]) : f[5]);
            SetBrisalp(record, "Sexe", f[6]);
            SetBrisalp(record, "Titre", f[6] == "M" ? "1" : "2");
            const char* const address[] = {"Adresse1", "Adresse2", "Adresse3", "Code_postal", "Ville", "Pays"};
            for (size_t i = 0; i < std::size(address); ++i)
                SetBrisalp(record, address[i], f[7 + i]);
            SetBrisalp(record, "Code_qrx", f[14]);
            for (const char* points : {"Point", "Point_dorvo", "Point_rusk", "Point_salk"})
                SetBrisalp(record, points, f[16]);
            // A line without a code has no key to be stored under.
            const int code = record->GetIndex("Code");
            if (code >= 0 && !record->GetField(code)->IsNull())
                members->AddRow();
        }
    };
    ok = ImportListLines(
        ok, sink, text, progress, kBrisalpBatch, add, [&] { return WriteMembers(*m_engine, members); }, cancelled);
    members->RemoveAllRows();
    const bool done = EndListImport(transaction, sink, ok, cancelled,
                                    BrisalpText("Importation annulée : les adhérents précédents sont conservés ..."));
    if (done)
        m_engine->FlushTable("Brisalp");
    return done;
}
