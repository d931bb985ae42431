-- Races of the timing window's cases, loaded into SQLite and the test MariaDB.
-- Event 12: an alpine slalom of two races and two runs, one intermediate per run.
-- Event 13: a biathlon of two shooting stages.
-- Event 14: a ski-school race with medals and forerunners.
-- Event 15: a parallel giant slalom with its first heats.
Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison, Nom) Values
  (12, 'ALP', 'FFS', '2025', 'Slalom'),
  (13, 'BIATH', 'FFS', '2025', 'Biathlon'),
  (14, 'QRX', 'QRX', '2025', 'Test'),
  (15, 'ALP', 'FFS', '2025', 'Parallèle');
Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, Code_discipline, Sexe,
  Nombre_de_manche, Date_epreuve, Tir, Penalite_tir) Values
  (12, 1, 'ALP', 'FFS', '2025', 'SL', 'T', 2, '2026-01-15', Null, Null),
  (12, 2, 'ALP', 'FFS', '2025', 'SL', 'M', 2, '2026-01-15', Null, Null),
  (13, 1, 'BIATH', 'FFS', '2025', 'IND', 'T', 1, '2026-01-16', 'c-d', '60'),
  (14, 1, 'QRX', 'QRX', '2025', 'CHA', 'T', 1, '2026-01-17', Null, Null),
  (15, 1, 'ALP', 'FFS', '2025', 'PGS', 'T', 1, '2026-01-18', Null, Null);
Insert Into Epreuve_Alpine_Manche (Code_evenement, Code_epreuve, Code_manche, Nb_temps_inter) Values
  (12, 1, 1, 1), (12, 1, 2, 1), (14, 1, 1, 0), (15, 1, 1, 0);
Insert Into Epreuve_Nordique (Code_evenement, Code_epreuve, Nb_temps_inter) Values (13, 1, 0);
Insert Into Resultat (Code_evenement, Code_coureur, Code_epreuve, Dossard, Nom, Prenom, Sexe, An, Categ, Comite, Club)
  Values
  (12, 'A1', 1, 11, 'ALPHA', 'Ann', 'F', 2011, 'U16', 'MB', 'Club A'),
  (12, 'A2', 1, 12, 'BRAVO', 'Bea', 'F', 2013, 'U14', 'MB', 'Club B'),
  (12, 'A3', 1, 13, 'CHARLIE', 'Cid', 'M', 2011, 'U16', 'DA', 'Club C'),
  (12, 'A4', 2, 14, 'DELTA', 'Dan', 'M', 2013, 'U14', 'DA', 'Club D'),
  (12, 'A5', 2, 15, 'ECHO', 'Eve', 'F', 2011, 'U16', 'SA', 'Club E'),
  (13, 'B1', 1, 21, 'FOX', 'Fay', 'F', 2010, 'U18', 'MB', 'Club F'),
  (13, 'B2', 1, 22, 'GOLF', 'Gus', 'M', 2010, 'U18', 'MB', 'Club G'),
  (14, 'Q1', 1, 31, 'HOTEL', 'Hal', 'M', 2015, 'E', Null, Null),
  (14, 'Q2', 1, 32, 'INDIA', 'Ida', 'F', 2015, 'E', Null, Null),
  (15, 'P1', 1, 41, 'JULIET', 'Jo', 'F', 2008, 'U21', 'MB', 'Club J'),
  (15, 'P2', 1, 42, 'KILO', 'Kim', 'F', 2008, 'U21', 'MB', 'Club K');
Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, Tps_chrono, Tps) Values
  (12, 1, 'A1', 61000, 61000),
  (12, 1, 'A2', 0, 0),
  (12, 1, 'A4', 59000, 59000),
  (12, 1, 'A5', 1, 1),
  (12, 2, 'A1', 58000, 58000),
  (12, 2, 'A4', 60000, 60000);
Insert Into Resultat_Chrono (Code_evenement, Code_manche, Seq, Id, Dossard, Heure, Device, State) Values
  (12, 1, 10, -1, '12', 36061000, 'kbd', Null),
  (12, 1, 11, -1, '11', 36062000, 'kbd', Null),
  (12, 1, 12, -1, '13', 36063000, 'kbd', Null),
  (12, 1, 13, 0, '12', 36000000, 'kbd', Null),
  (12, 1, 14, 1, '12', 36030000, 'kbd', Null),
  (12, 2, 15, -1, '12', 36070000, 'kbd', Null);
Insert Into Epreuve_Alpine_Manche_Ouvreur (Code_evenement, Code_epreuve, Code_manche, Code, Nom, Prenom, Handicap, Tps,
  Base, Info, Reserve) Values
  (14, 1, 1, 1, 'OUVREUR', 'Paul', 0, 50000, 50000, 'A', '10h00'),
  (14, 1, 2, 2, 'AUTRE', 'Run', 0, Null, Null, 'B', '11h00');
Insert Into Medaille (Code_discipline, Borne_sup, Libelle) Values ('CHA', 10, 'Or'), ('CHA', 20, 'Argent');
Insert Into Resultat_Parallele (Code_evenement, Code_tour, Code_niveau, Code_sequence, Code_coureur, Tps1_chrono,
  Tps1) Values
  (15, 1, 1, 1, 'P1', 30000, 30000),
  (15, 1, 1, 2, 'P2', 30500, 30500);
