-- The reference rows a new competition database starts with: its schema
-- version and the codes the first screens offer (activities, bodies,
-- seasons, sexes, origins, calendar types, competitor categories).
-- Plain SQL that every engine runs; text in Windows-1252.

Insert Into Base_Version (Version, Libelle) Values (276, 'Base préparée');

Insert Into Activite (Code, Libelle, Lettre_identification, Affichage) Values ('ALP', 'Ski alpin', 'A', 'O');
Insert Into Activite (Code, Libelle, Lettre_identification, Affichage) Values ('FOND', 'Ski de fond', 'F', 'O');
Insert Into Activite (Code, Libelle, Lettre_identification, Affichage) Values ('BIATH', 'Biathlon', 'B', 'O');
Insert Into Activite (Code, Libelle, Lettre_identification, Affichage) Values ('SAUT', 'Saut à ski', 'S', 'O');
Insert Into Activite (Code, Libelle, Lettre_identification, Affichage) Values ('CN', 'Combiné nordique', 'C', 'O');
Insert Into Activite (Code, Libelle, Lettre_identification, Affichage) Values ('ROL', 'Ski à roulettes', 'R', 'O');
Insert Into Activite (Code, Libelle, Lettre_identification, Affichage) Values ('FS', 'Ski acrobatique', 'X', 'O');
Insert Into Activite (Code, Libelle, Lettre_identification, Affichage) Values ('SB', 'Surf des neiges', 'W', 'O');
Insert Into Activite (Code, Libelle, Lettre_identification, Affichage) Values ('TM', 'Télémark', 'T', 'O');
Insert Into Activite (Code, Libelle, Lettre_identification, Affichage) Values ('SS', 'Slopestyle', 'Y', 'O');
Insert Into Activite (Code, Libelle, Lettre_identification, Affichage) Values ('QRX', 'Tests des écoles de ski', 'Q', 'O');

Insert Into Entite (Code, Libelle, Affichage) Values ('FIS', 'Fédération internationale', 'O');
Insert Into Entite (Code, Libelle, Affichage) Values ('KVB', 'Fédération nationale', 'O');
Insert Into Entite (Code, Libelle, Affichage) Values ('QRX', 'Réseau des écoles de ski', 'O');
Insert Into Entite (Code, Libelle, Affichage) Values ('ZDPL', 'Fédération de montagne', 'O');

Insert Into Saison (Code, Libelle) Values ('2021', 'Saison 2020-2021');
Insert Into Saison (Code, Libelle) Values ('2022', 'Saison 2021-2022');
Insert Into Saison (Code, Libelle) Values ('2023', 'Saison 2022-2023');
Insert Into Saison (Code, Libelle) Values ('2024', 'Saison 2023-2024');
Insert Into Saison (Code, Libelle) Values ('2025', 'Saison 2024-2025');
Insert Into Saison (Code, Libelle) Values ('2026', 'Saison 2025-2026');

Insert Into Sexe (Code, Libelle) Values ('M', 'Hommes');
Insert Into Sexe (Code, Libelle) Values ('F', 'Dames');
Insert Into Sexe (Code, Libelle) Values ('T', 'Tous');

Insert Into Origine (Code, Libelle) Values ('FIS', 'Fédération internationale');
Insert Into Origine (Code, Libelle) Values ('KVB', 'Fédération nationale');
Insert Into Origine (Code, Libelle) Values ('QRX', 'Réseau des écoles de ski');
Insert Into Origine (Code, Libelle) Values ('ZDPL', 'Fédération de montagne');
Insert Into Origine (Code, Libelle) Values ('LOCAL', 'Saisie locale');

Insert Into Type_Calendrier (Code, Libelle) Values ('LOCAL', 'Course locale');
Insert Into Type_Calendrier (Code, Libelle) Values ('KVB', 'Calendrier national');
Insert Into Type_Calendrier (Code, Libelle) Values ('FIS', 'Calendrier international');

Insert Into Categorie_Coureur (Code, Libelle, Ordre) Values ('KVB', 'Licencié fédération nationale', 1);
Insert Into Categorie_Coureur (Code, Libelle, Ordre) Values ('FIS', 'Licencié fédération internationale', 2);
Insert Into Categorie_Coureur (Code, Libelle, Ordre) Values ('TMP', 'Code temporaire', 3);
Insert Into Categorie_Coureur (Code, Libelle, Ordre) Values ('TIC', 'Ticket course', 4);
