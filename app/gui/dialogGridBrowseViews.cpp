// The 17 views of the reference-table browser: each loads the view of its
// name (rows, columns, title: myReferenceViews) into the browser's grid.
#include "dialogGridBrowse.h"

// The methods here share one signature so that LoadTable can keep them in its array of member
// pointers. The string passed on matters: LoadView stores it as the view's table name, creates the
// private table from it and uses it for the read-only test.
void dialogGridBrowse::LoadActivite()
{
    LoadView("Activite");
}
void dialogGridBrowse::LoadCategorie()
{
    LoadView("Categorie");
}
void dialogGridBrowse::LoadDiscipline()
{
    LoadView("Discipline");
}
void dialogGridBrowse::LoadEntite()
{
    LoadView("Entite");
}
void dialogGridBrowse::LoadGrilleCategorie()
{
    LoadView("Grille_Categorie");
}
void dialogGridBrowse::LoadGrillePointPlace()
{
    LoadView("Grille_Point_Place");
}
void dialogGridBrowse::LoadMedaille()
{
    LoadView("Medaille");
}
void dialogGridBrowse::LoadOrigine()
{
    LoadView("Origine");
}
// OnCellChanged compares the table's name with this same spelling before completing a row, so the
// two must change together.
void dialogGridBrowse::LoadOuvreur()
{
    LoadView("Ouvreur");
}
void dialogGridBrowse::LoadPistes()
{
    LoadView("Pistes");
}
void dialogGridBrowse::LoadPlaceValeur()
{
    LoadView("Place_Valeur");
}
void dialogGridBrowse::LoadPointMetre()
{
    LoadView("PointMetre");
}
void dialogGridBrowse::LoadPointMinute()
{
    LoadView("PointMinute");
}
void dialogGridBrowse::LoadRegroupement()
{
    LoadView("Regroupement");
}
void dialogGridBrowse::LoadSaison()
{
    LoadView("Saison");
}
void dialogGridBrowse::LoadTremplin()
{
    LoadView("Tremplin");
}
void dialogGridBrowse::LoadTremplinCompensation()
{
    LoadView("Tremplin_Compensation");
}
