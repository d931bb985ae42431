-- Categories of the mountain federation for 2022: the birth-year bounds
-- move on by one season (the import just before writes the 2021 bounds,
-- so running both again gives the same rows).
Update Categorie Set An_min = An_min + 1, An_max = An_max + 1 Where Code_entite = 'ZDPL' And Code_saison = '2022' And Code_grille = 'ZDPL';
