// The reference pages of the configuration dialog and the school's
// parameters.
#include "dialogConfig.h"

#include <wx/propgrid/manager.h>
#include <wx/propgrid/props.h>

#include "advBitmap.h"
#include "advStringDialogProperty.h"
#include "advTools.h"
#include "luaTable.h"
#include "myApp.h"
#include "myBase.h"

namespace
{
// Turns the UTF-8 bytes of a literal into a wxString whatever the locale is. The implicit
// conversion from const char* goes through the current locale instead, so a text with an accent
// must pass here; the literals given directly are plain ASCII.
wxString PageText(const char* text)
{
    return wxString::FromUTF8(text);
}

// A page with its label and picture, the label column 1 and the value
// column 3 parts of the width.
wxPropertyGridPage* AddReferencePage(wxPropertyGridManager* manager, const char* label, const char* picture)
{
    // A null manager gives a null page, and each BuildPage method returns at once on it, leaving
    // the dialog without that page.
    if (!advTools::Assert(manager != nullptr))
        return nullptr;
    wxPropertyGridPage* page = manager->AddPage(PageText(label), advBitmap(picture, wxBITMAP_TYPE_PNG));
    page->SetColumnProportion(0, 1);
    page->SetColumnProportion(1, 3);
    return page;
}

// Entries appended to the page after a category become its children until another category is
// appended, so the order of the calls is what groups the rows.
wxPGProperty* AddPageCategory(wxPropertyGridPage* page, const char* label)
{
    return page->Append(new wxPropertyCategory(PageText(label)));
}

// The caller fills the record before each call, since the entry is built from the table and codes
// it then holds. The name is the row's key in the grid and must be unique there; the label may
// repeat.
void AddPageEntry(wxPropertyGridPage* page, luaTable& record, const wxString& label, const wxString& name,
                  const wxString& title)
{
    // The page takes ownership of the new property and deletes it with itself.
    page->Append(new advStringDialogProperty(label, name, record, title));
}

struct PageActivity
{
    // Goes unchanged into the record's code_activite and in lower case to the end of the property
    // name, so two activities can't share a code.
    const char* code;
    const char* label;
    // The form used inside titles, which can differ from the row's label: "Alpin" on the row,
    // "Alpines" in "Disciplines Alpines KVB".
    const char* word;
};

const PageActivity kPageActivities[] = {
    {"ALP", "Alpin", "Alpines"},
    {"FOND", "Fond", "Fond"},
    {"BIATH", "Biathlon", "Biathlon"},
    {"SAUT", "Saut", "Saut"},
    {"CN", "Combiné Nordique", "Combiné Nordique"},
    {"ROL", "Rollerski", "Rollerski"},
    {"FS", "FreeStyle", "FreeStyle"},
    {"SB", "Snowboard", "Snowboard"},
    {"TM", "Télémark", "Télémark"},
    {"SS", "Ski de Vitesse", "Ski de Vitesse"},
};

struct PageFamily
{
    const char* table;
    // The KVB page takes this heading and the FIS page the next one. They differ for the first
    // family only, "Discipline" against "Disciplines".
    const char* categoryKVB;
    const char* categoryFIS;
    const char* name;
    const char* title;
};

const PageFamily kPageFamilies[] = {
    {"Discipline", "Discipline", "Disciplines", "discipline", "Disciplines"},
    {"Grille_Categorie", "Grille Catégorie", "Grille Catégorie", "categorie", "Grille Catégories"},
    {"Regroupement", "Regroupement", "Regroupement", "regroupement", "Regroupement"},
};

// The three families of a federation, one entry per activity, on the
// page's record.
void AddPageFamilies(wxPropertyGridPage* page, luaTable& record, const wxString& entity, bool kvb)
{
    // Names join entity, family and activity: "KVB", "discipline" and "ALP" give
    // "kvb_discipline_alp". The entity in front keeps the names of the KVB and FIS pages apart.
    const wxString prefix = entity.Lower() + "_";
    for (const PageFamily& family : kPageFamilies)
    {
        AddPageCategory(page, kvb ? family.categoryKVB : family.categoryFIS);
        // Table and entity hold for the whole family, and only the activity changes in the inner
        // loop. The record keeps its last values on return, "Regroupement" and "SS", so a caller
        // that goes on using it must set both again.
        record.SetString("table", family.table);
        record.SetString("code_entite", entity);
        for (const PageActivity& activity : kPageActivities)
        {
            record.SetString("code_activite", activity.code);
            AddPageEntry(page, record, PageText(activity.label),
                         prefix + family.name + "_" + wxString(activity.code).Lower(),
                         PageText(family.title) + " " + PageText(activity.word) + " " + entity);
        }
    }
}

// Folds the categories present at the time of the call, so it comes last, when the page is
// complete.
void CollapsePageCategories(wxPropertyGridPage* page)
{
    for (wxPropertyGridIterator it = page->GetIterator(wxPG_ITERATE_CATEGORIES); !it.AtEnd(); ++it)
        page->Collapse(*it);
}

// The given base wins over the application's. The result can still be null, so both callers test
// it.
myBase* PageBaseOr(myBase* base)
{
    return base ? base : myApp::GetAppBase();
}
} // namespace

void dialogConfig::BuildPageGlobal(wxPropertyGridManager* manager)
{
    wxPropertyGridPage* page = AddReferencePage(manager, "Global", "32x32_database.png");
    if (!page)
        return;
    luaTable record(luaTable::kReserve);
    const struct
    {
        const char* label;
        const char* name;
        const char* title;
        const char* table;
    } entries[] = {
        {"Activite", "activite", "Table Activite", "Activite"},
        {"Entité", "entite", "Table Entite", "Entite"},
        {"Saison", "saison", "Table Saison", "Saison"},
        {"Origine", "origine", "Table Origine", "Origine"},
    };
    // The record holds no activity or entity yet, so these four entries are added with the table
    // alone.
    for (const auto& entry : entries)
    {
        record.SetString("table", entry.table);
        AddPageEntry(page, record, PageText(entry.label), entry.name, entry.title);
    }
    // The two codes are set after the loop because only this entry needs them; set earlier, they
    // would be in the record of the plain tables too.
    record.SetString("table", "Grille_Point_Place");
    record.SetString("code_activite", "CHA-CMB");
    record.SetString("code_entite", "KVB");
    AddPageEntry(page, record, "Grille Point-Place", "grille_point_place", "Table Grille Point-Place");
}

void dialogConfig::BuildPageZDPL(wxPropertyGridManager* manager)
{
    wxPropertyGridPage* page = AddReferencePage(manager, "ZDPL", "32x32_zdpl.png");
    if (!page)
        return;
    luaTable record(luaTable::kReserve);
    // Set once for the page: the entity stays in the record while table and activity change below
    // it.
    record.SetString("code_entite", "ZDPL");
    AddPageCategory(page, "Discipline");
    record.SetString("table", "Discipline");
    // Both rows of the category bear the same label; the activity, the name's ending and the title
    // tell them apart.
    record.SetString("code_activite", "SKI");
    AddPageEntry(page, record, "Discipline", "zdpl_discipline_ski", "Disciplines Ski");
    record.SetString("code_activite", "RAQ");
    AddPageEntry(page, record, "Discipline", "zdpl_discipline_raq", "Disciplines Raquette");
    AddPageCategory(page, "Grille Catégorie");
    record.SetString("table", "Grille_Categorie");
    record.SetString("code_activite", "SKI");
    AddPageEntry(page, record, PageText("Catégorie"), "zdpl_categorie_ski", PageText("Grille Catégories Ski"));
    record.SetString("code_activite", "RAQ");
    AddPageEntry(page, record, PageText("Catégorie"), "zdpl_categorie_raq", PageText("Grille Catégories Raquette"));
}

void dialogConfig::BuildPageQRX(wxPropertyGridManager* manager, myBase* base)
{
    wxPropertyGridPage* page = AddReferencePage(manager, "QRX", "32x32_qrx.png");
    if (!page)
        return;
    BuildParametresEcole(page, base);
    luaTable record(luaTable::kReserve);
    AddPageCategory(page, "Base QRX");
    // Added before the codes are set, so the record holds just the table for this entry.
    record.SetString("table", "Ouvreur");
    AddPageEntry(page, record, "Ouvreur", "qrx_ouvreur", "Ouvreurs QRX");
    // From here on the three remaining entries share these codes and differ by table.
    record.SetString("code_entite", "QRX");
    record.SetString("code_activite", "QRX");
    record.SetString("table", "Grille_Categorie");
    AddPageEntry(page, record, PageText("Grille Catégorie"), "qrx_categorie", PageText("Grille Catégories QRX"));
    record.SetString("table", "Discipline");
    AddPageEntry(page, record, "Discipline", "qrx_discipline", PageText("Disciplines et Médailles QRX"));
    record.SetString("table", "Regroupement");
    AddPageEntry(page, record, "Regroupement", "qrx_regroupement", "Regroupements QRX");
}

void dialogConfig::BuildPageKVB(wxPropertyGridManager* manager)
{
    wxPropertyGridPage* page = AddReferencePage(manager, "KVB", "32x32_kvb.png");
    if (!page)
        return;
    luaTable record(luaTable::kReserve);
    AddPageFamilies(page, record, "KVB", true);
    // The record still holds the entity "KVB" from AddPageFamilies, and the rows below rely on it.
    AddPageCategory(page, "Piste");
    record.SetString("table", "Pistes");
    // Replaces "SS", the last activity left by AddPageFamilies.
    record.SetString("code_activite", "ALP");
    AddPageEntry(page, record, "Alpin", "kvb_piste_alp", "Pistes Alpines");
    record.SetString("code_activite", "NOR");
    AddPageEntry(page, record, "Nordique", "kvb_piste_nor", "Pistes Nordiques");
    AddPageCategory(page, "Saut à Ski");
    // The activity is still "NOR" for this entry and the two after it.
    record.SetString("table", "Tremplin");
    AddPageEntry(page, record, "Tremplin", "kvb_tremplin", "Tremplin");
    record.SetString("table", "PointMetre");
    AddPageEntry(page, record, "Point Metre", "kvb_point_metre", "Point Metre");
    record.SetString("table", "PointMinute");
    AddPageEntry(page, record, "Point Minute", "kvb_point_minute", "Point Minute");
    CollapsePageCategories(page);
}

void dialogConfig::BuildPageFIS(wxPropertyGridManager* manager)
{
    wxPropertyGridPage* page = AddReferencePage(manager, "FIS", "32x32_fis.png");
    if (!page)
        return;
    luaTable record(luaTable::kReserve);
    AddPageFamilies(page, record, "FIS", false);
    CollapsePageCategories(page);
}

void dialogConfig::BuildParametresEcole(wxPropertyGridPage* page, myBase* base)
{
    if (!advTools::Assert(page != nullptr))
        return;
    base = PageBaseOr(base);
    AddPageCategory(page, "Paramètres Ecole");
    // The names given here are those StoreParametreEcole compares, so a renamed row must change in
    // both. Returning the property lets the signature get its mask. Without a base the rows appear
    // with empty values.
    const auto add = [page](const char* label, const char* name, const wxString& value, const char* help) {
        wxPGProperty* property = page->Append(new wxStringProperty(label, name, value));
        page->SetPropertyHelpString(property, PageText(help));
        return property;
    };
    add("Nom", "qrx_nom", base ? base->GetNomEcoleQRX() : wxString(), "Nom de l'Ecole de Ski");
    add("Code", "qrx_code", base ? base->GetCodeEcoleQRX() : wxString(), "Code Ecole de 3 Chiffres");
    wxPGProperty* signature = add("Signature", "qrx_signature", base ? base->GetSignatureEcoleQRX() : wxString(),
                                  "Mot de Passe obligatoire pour le transfert des compétitions vers le Club QRX");
    // Masks the display only: the property keeps the clear text, which StoreParametreEcole reads
    // back.
    signature->SetAttribute(wxPG_STRING_PASSWORD, true);
}

// Picks the setter by the property's name and returns its result. False also means no property, no
// base, or a name that isn't one of the three school rows.
bool dialogConfig::StoreParametreEcole(wxPGProperty* property, myBase* base)
{
    if (!property)
        return false;
    base = PageBaseOr(base);
    const wxString name = property->GetName();
    // The full value: the signature's clear text, never its mask.
    const wxString value = property->GetValue().GetString();
    if (!base)
        return false;
    if (name == "qrx_nom")
        return base->SetNomEcoleQRX(value);
    if (name == "qrx_code")
        return base->SetCodeEcoleQRX(value);
    if (name == "qrx_signature")
        return base->SetSignatureEcoleQRX(value);
    return false;
}
