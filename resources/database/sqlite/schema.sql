-- SQLite: the prepared competition database, schema version 276.
-- Written by scripts/make-database-schema from scripts/database-schema.txt; do not edit.
-- Time and rank columns are plain integers typed by their names (Tps, Heure, Duree,
-- Diff, chrono: times in milliseconds; Clt: ranks).

CREATE TABLE Base_Version (
  Version INT NOT NULL,
  Libelle CHAR(80) NULL,
  PRIMARY KEY (Version)
);

CREATE TABLE Compteur (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  Info INT NULL
);

CREATE TABLE Evenement (
  Code INTEGER PRIMARY KEY AUTOINCREMENT,
  Code_activite CHAR(8) NULL,
  Code_entite CHAR(8) NULL,
  Code_saison CHAR(8) NULL,
  Code_origine CHAR(10) NULL,
  Code_gestion INT NULL,
  Code_local INT NULL,
  Codex CHAR(20) NULL,
  Code_liste INT NULL,
  Nom VARCHAR(100) NULL,
  Organisateur VARCHAR(100) NULL,
  Station CHAR(50) NULL,
  Code_nation CHAR(5) NULL,
  Code_comite CHAR(5) NULL,
  Code_club CHAR(10) NULL,
  Club CHAR(40) NULL,
  Etat_inscription INT NULL,
  Id_internet INT NULL,
  Commentaire VARCHAR(255) NULL,
  Commentaire_live TEXT NULL,
  Lock_flag CHAR(5) NULL,
  Key_hdd CHAR(80) NULL,
  Fichier_transfert CHAR(20) NULL,
  Date_debut DATE NULL,
  Date_fin DATE NULL,
  Reserve CHAR(30) NULL,
  Code_calendrier CHAR(10) NULL
);

CREATE TABLE Epreuve (
  Code_evenement INT NOT NULL,
  Code_epreuve INT NOT NULL,
  Code_activite CHAR(8) NULL,
  Code_entite CHAR(8) NULL,
  Code_saison CHAR(8) NULL,
  Code_origine CHAR(10) NULL,
  Code_discipline CHAR(10) NULL,
  Code_niveau CHAR(10) NULL,
  Code_regroupement CHAR(10) NULL,
  Code_grille_categorie CHAR(15) NULL,
  Code_grille_point_place CHAR(15) NULL,
  Code_categorie CHAR(10) NULL,
  Code_calendrier CHAR(10) NULL,
  Code_gestion INT NULL,
  Sexe CHAR(1) NULL,
  Distance CHAR(20) NULL,
  Style CHAR(4) NULL,
  Date_epreuve DATE NULL,
  Date_calendrier DATE NULL,
  Heure_depart INT NULL,
  Nombre_de_manche INT NULL,
  Penalite_calculee DOUBLE NULL,
  Penalite_appliquee DOUBLE NULL,
  Point_bas DOUBLE NULL,
  Point_haut DOUBLE NULL,
  Tir CHAR(20) NULL,
  Penalite_tir CHAR(10) NULL,
  Fichier_transfert CHAR(20) NULL,
  Codex CHAR(20) NULL,
  Codex_obligatoire CHAR(1) NULL,
  Info CHAR(20) NULL,
  Montee_maxi INT NULL,
  Montee_tot INT NULL,
  Nb_participants INT NULL,
  PRIMARY KEY (Code_evenement, Code_epreuve)
);

CREATE TABLE Epreuve_Alpine (
  Code_evenement INT NOT NULL,
  Code_epreuve INT NOT NULL,
  Info CHAR(10) NULL,
  Homologation_chrono CHAR(15) NULL,
  Code_dt CHAR(15) NULL,
  Nom_dt VARCHAR(60) NULL,
  PRIMARY KEY (Code_evenement, Code_epreuve)
);

CREATE TABLE Epreuve_Alpine_Manche (
  Code_evenement INT NOT NULL,
  Code_epreuve INT NOT NULL,
  Code_manche INT NOT NULL,
  Nb_temps_inter INT NULL,
  Code_piste INT NULL,
  Nom_traceur CHAR(30) NULL,
  Prenom_traceur CHAR(20) NULL,
  Nombre_de_portes INT NULL,
  Altitude_Depart INT NULL,
  Altitude_Arrivee INT NULL,
  Longueur INT NULL,
  Temperature_air_depart CHAR(5) NULL,
  Temperature_air_arrivee CHAR(5) NULL,
  Meteo_course CHAR(30) NULL,
  Neige_course CHAR(30) NULL,
  Matricule_traceur CHAR(15) NULL,
  Code_nation_traceur CHAR(5) NULL,
  Changement_de_directions INT NULL,
  Heure_depart CHAR(10) NULL,
  PRIMARY KEY (Code_evenement, Code_epreuve, Code_manche)
);

CREATE TABLE Epreuve_Alpine_Manche_Ouvreur (
  Code_evenement INT NOT NULL,
  Code_epreuve INT NOT NULL,
  Code_manche INT NOT NULL,
  Code INT NOT NULL,
  Matric CHAR(15) NULL,
  Nom CHAR(30) NULL,
  Prenom CHAR(30) NULL,
  Handicap DOUBLE NULL,
  Tps INT NULL,
  Base INT NULL,
  Info CHAR(10) NULL,
  Club CHAR(40) NULL,
  Reserve CHAR(30) NULL,
  Nation CHAR(5) NULL,
  PRIMARY KEY (Code_evenement, Code_epreuve, Code_manche, Code)
);

CREATE TABLE Epreuve_Nordique (
  Code_evenement INT NOT NULL,
  Code_epreuve INT NOT NULL,
  Nb_temps_inter INT NULL,
  Piste CHAR(40) NULL,
  Homologation_chrono CHAR(15) NULL,
  Depart CHAR(20) NULL,
  Point_suppl DOUBLE NULL,
  Point_k DOUBLE NULL,
  Point_p DOUBLE NULL,
  Point_jury DOUBLE NULL,
  Point_metre DOUBLE NULL,
  Code_tremplin CHAR(10) NULL,
  Code_dt CHAR(15) NULL,
  Nom_dt VARCHAR(60) NULL,
  Style CHAR(4) NULL,
  Homologation CHAR(20) NULL,
  Lieu CHAR(60) NULL,
  Meteo CHAR(30) NULL,
  PRIMARY KEY (Code_evenement, Code_epreuve)
);

CREATE TABLE Epreuve_Transfert (
  Code_evenement INT NOT NULL,
  Code_epreuve INT NOT NULL,
  Mot_de_passe CHAR(25) NULL,
  Declaration_accident CHAR(1) NULL,
  Commentaire VARCHAR(255) NULL,
  PRIMARY KEY (Code_evenement, Code_epreuve)
);

CREATE TABLE Epreuve_Intervenant_Fonction (
  Code_evenement INT NOT NULL,
  Code_epreuve INT NOT NULL,
  Code_intervenant INT NOT NULL,
  Code_fonction CHAR(10) NOT NULL,
  PRIMARY KEY (Code_evenement, Code_epreuve, Code_intervenant, Code_fonction)
);

CREATE TABLE Epreuve_Medaille (
  Code_evenement INT NOT NULL,
  Code_manche INT NOT NULL,
  Code INT NOT NULL,
  Nom CHAR(30) NULL,
  Pourcentage CHAR(20) NULL,
  Temps CHAR(20) NULL,
  PRIMARY KEY (Code_evenement, Code_manche, Code)
);

CREATE TABLE EpreuveEvenement_Challenge (
  Code_evenement INT NOT NULL,
  Code_epreuve INT NOT NULL,
  PRIMARY KEY (Code_evenement, Code_epreuve)
);

CREATE TABLE Evenement_Officiel (
  Code_evenement INT NOT NULL,
  Code_epreuve INT NOT NULL,
  Ordre INT NOT NULL,
  Fonction CHAR(10) NULL,
  Code_coureur CHAR(15) NULL,
  Nation CHAR(5) NULL,
  Nom CHAR(30) NULL,
  Prenom CHAR(20) NULL,
  Email CHAR(40) NULL,
  Adresse1 VARCHAR(50) NULL,
  Adresse2 VARCHAR(50) NULL,
  Code_postal VARCHAR(10) NULL,
  Ville VARCHAR(50) NULL,
  Pays VARCHAR(50) NULL,
  Tel_fixe VARCHAR(20) NULL,
  Tel_mobile VARCHAR(20) NULL,
  Image_signature VARCHAR(150) NULL,
  Info_supplement VARCHAR(250) NULL,
  Date_arrivee DATE NULL,
  Date_depart DATE NULL,
  PRIMARY KEY (Code_evenement, Code_epreuve, Ordre)
);

CREATE TABLE Evenement_Contact (
  Code_evenement INT NOT NULL,
  Identite VARCHAR(60) NULL,
  Adresse1 CHAR(50) NULL,
  Adresse2 CHAR(50) NULL,
  Code_postal CHAR(10) NULL,
  Ville CHAR(50) NULL,
  Tel1 CHAR(20) NULL,
  Tel2 CHAR(20) NULL,
  TelP CHAR(20) NULL,
  Fax CHAR(20) NULL,
  Email CHAR(80) NULL,
  Site CHAR(150) NULL,
  PRIMARY KEY (Code_evenement)
);

CREATE TABLE Evenement_Parametre (
  Code_evenement INT NOT NULL,
  Code_epreuve INT NOT NULL,
  Ordre INT NOT NULL,
  Code_param CHAR(40) NULL,
  Valeur VARCHAR(255) NULL,
  PRIMARY KEY (Code_evenement, Code_epreuve, Ordre)
);

CREATE TABLE Evenement_Matrice (
  Code_evenement INT NOT NULL,
  Cle CHAR(50) NOT NULL,
  Valeur VARCHAR(4096) NULL,
  PRIMARY KEY (Code_evenement, Cle)
);

CREATE TABLE Evenement_TicketCourse (
  Code_evenement INT NOT NULL,
  Liasse INT NULL,
  Numero_Depart INT NULL,
  Nombre INT NULL,
  PRIMARY KEY (Code_evenement)
);

CREATE TABLE Evenement_Transfert (
  Code_evenement INT NOT NULL,
  Mot_de_passe CHAR(25) NULL,
  PRIMARY KEY (Code_evenement)
);

CREATE TABLE Evenement_Inscription (
  Code_evenement INT NOT NULL,
  PRIMARY KEY (Code_evenement)
);

CREATE TABLE Evenement_Challenge (
  Code_evenement INT NOT NULL,
  Code_grille_point_place CHAR(15) NULL,
  PRIMARY KEY (Code_evenement)
);

CREATE TABLE Gestion_Epreuve (
  Code_evenement INT NOT NULL,
  Code_epreuve INT NOT NULL,
  PRIMARY KEY (Code_evenement, Code_epreuve)
);

CREATE TABLE Parametre_Evenement (
  Code_param CHAR(40) NOT NULL,
  Libelle_param VARCHAR(255) NULL,
  PRIMARY KEY (Code_param)
);

CREATE TABLE Intervenant (
  Code INT NOT NULL,
  Nom CHAR(30) NULL,
  Prenom CHAR(25) NULL,
  PRIMARY KEY (Code)
);

CREATE TABLE Intervenant_Adresse (
  Code_intervenant INT NOT NULL,
  Adresse1 CHAR(50) NULL,
  Adresse2 CHAR(50) NULL,
  Code_postal CHAR(10) NULL,
  Ville CHAR(50) NULL,
  Tel CHAR(20) NULL,
  Email CHAR(80) NULL,
  PRIMARY KEY (Code_intervenant)
);

CREATE TABLE Fonction (
  Code CHAR(10) NOT NULL,
  Libelle CHAR(40) NULL,
  PRIMARY KEY (Code)
);

CREATE TABLE Resultat (
  Code_evenement INT NOT NULL,
  Code_coureur CHAR(15) NOT NULL,
  Code_epreuve INT NULL,
  Dossard INT NULL,
  Rang INT NULL,
  Reserve CHAR(30) NULL,
  Nom CHAR(30) NULL,
  Prenom CHAR(25) NULL,
  Sexe CHAR(1) NULL,
  An INT NULL,
  Naissance DATE NULL,
  Nation CHAR(5) NULL,
  Comite CHAR(5) NULL,
  Club CHAR(40) NULL,
  Centre CHAR(30) NULL,
  Categ CHAR(10) NULL,
  Distance CHAR(10) NULL,
  Point DOUBLE NULL,
  Niveau CHAR(20) NULL,
  Ordre_niveau INT NULL,
  Critere CHAR(15) NULL,
  Modif_manuel CHAR(10) NULL,
  Etat_inscription CHAR(20) NULL,
  Equipe CHAR(30) NULL,
  Groupe CHAR(30) NULL,
  Code_mon INT NULL,
  Moniteur CHAR(50) NULL,
  Medaille CHAR(20) NULL,
  Info CHAR(30) NULL,
  Clt INT NULL,
  Cltc INT NULL,
  Clte INT NULL,
  Pts DOUBLE NULL,
  PtsClt DOUBLE NULL,
  Tps_chrono INT NULL,
  Tps INT NULL,
  Tps_best INT NULL,
  Diff_chrono INT NULL,
  Diff INT NULL,
  PRIMARY KEY (Code_evenement, Code_coureur)
);

CREATE TABLE Resultat_Manche (
  Code_evenement INT NOT NULL,
  Code_manche INT NOT NULL,
  Code_coureur CHAR(15) NOT NULL,
  Tps_chrono INT NULL,
  Tps INT NULL,
  Penalite CHAR(30) NULL,
  Tps_penalite INT NULL,
  Tps_bonus INT NULL,
  Clt INT NULL,
  Cltc INT NULL,
  Pts DOUBLE NULL,
  PtsClt DOUBLE NULL,
  Rang INT NULL,
  Medaille CHAR(20) NULL,
  Diff_chrono INT NULL,
  Diff INT NULL,
  Dsq VARCHAR(60) NULL,
  Modif_manuel CHAR(1) NULL,
  Reserve INT NULL,
  PRIMARY KEY (Code_evenement, Code_manche, Code_coureur)
);

CREATE TABLE Resultat_Inter (
  Code_evenement INT NOT NULL,
  Code_manche INT NOT NULL,
  Code_inter INT NOT NULL,
  Code_coureur CHAR(15) NOT NULL,
  Tps_chrono INT NULL,
  Tps INT NULL,
  Clt INT NULL,
  Cltc INT NULL,
  Tps_cumul INT NULL,
  Clt_cumul INT NULL,
  Cltc_cumul INT NULL,
  Diff_cumul INT NULL,
  Diff INT NULL,
  PRIMARY KEY (Code_evenement, Code_manche, Code_inter, Code_coureur)
);

CREATE TABLE Resultat_Saut (
  Code_evenement INT NOT NULL,
  Code_manche INT NOT NULL,
  Code_coureur CHAR(15) NOT NULL,
  Note DOUBLE NULL,
  Note_ordre INT NULL,
  Longueur DOUBLE NULL,
  Vitesse DOUBLE NULL,
  Plateforme INT NULL,
  NoteA DOUBLE NULL,
  NoteB DOUBLE NULL,
  NoteC DOUBLE NULL,
  NoteD DOUBLE NULL,
  NoteE DOUBLE NULL,
  NoteLongueur DOUBLE NULL,
  NoteStyle DOUBLE NULL,
  NoteCompensation DOUBLE NULL,
  Pts DOUBLE NULL,
  Clt INT NULL,
  Cltc INT NULL,
  Rang INT NULL,
  PRIMARY KEY (Code_evenement, Code_manche, Code_coureur)
);

CREATE TABLE Resultat_Parallele (
  Code_evenement INT NOT NULL,
  Code_tour INT NOT NULL,
  Code_niveau INT NOT NULL,
  Code_sequence INT NOT NULL,
  Code_coureur CHAR(15) NULL,
  Info CHAR(10) NULL,
  Tps1_chrono INT NULL,
  Tps2_chrono INT NULL,
  Tps3_chrono INT NULL,
  Tps4_chrono INT NULL,
  Tps1 INT NULL,
  Tps2 INT NULL,
  Tps3 INT NULL,
  Tps4 INT NULL,
  Passage1 INT NULL,
  Passage2 INT NULL,
  Passage3 INT NULL,
  Passage4 INT NULL,
  PRIMARY KEY (Code_evenement, Code_tour, Code_niveau, Code_sequence)
);

CREATE TABLE Resultat_Duel (
  Code_evenement INT NOT NULL,
  Code_epreuve INT NOT NULL,
  Code_tour INT NOT NULL,
  Code_duel INT NOT NULL,
  Code_couloir INT NOT NULL,
  Code_manche INT NOT NULL,
  Code_coureur CHAR(15) NULL,
  Chasuble CHAR(20) NULL,
  Info CHAR(10) NULL,
  Tps INT NULL,
  Clt INT NULL,
  PRIMARY KEY (Code_evenement, Code_epreuve, Code_tour, Code_duel, Code_couloir, Code_manche)
);

CREATE TABLE lnt_duel (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  Code_evenement INT NULL,
  Code_tour INT NULL,
  Code_manche INT NULL,
  Code_duel INT NULL,
  Nb_tour INT NULL
);

CREATE TABLE Resultat_Equipe (
  Code_evenement INT NOT NULL,
  Code_coureur CHAR(15) NOT NULL,
  Numero INT NOT NULL,
  Nom CHAR(30) NULL,
  Prenom CHAR(25) NULL,
  PRIMARY KEY (Code_evenement, Code_coureur, Numero)
);

CREATE TABLE Resultat_Qualif (
  Code_evenement INT NOT NULL,
  Code_coureur CHAR(15) NOT NULL,
  Critere CHAR(15) NULL,
  Stade CHAR(10) NULL,
  Qualification CHAR(10) NULL,
  Clt_qualif INT NULL,
  Tps_qualif INT NULL,
  Niveau_max INT NULL,
  Tour_max INT NULL,
  Duel_max INT NULL,
  Tps_max INT NULL,
  Clt_max INT NULL,
  PRIMARY KEY (Code_evenement, Code_coureur)
);

CREATE TABLE Resultat_Notation (
  Code_evenement INT NOT NULL,
  Code_coureur CHAR(15) NOT NULL,
  Code_course INT NOT NULL,
  Code_manche INT NOT NULL,
  Code_juge INT NOT NULL,
  Note DOUBLE NULL,
  Clt INT NULL,
  Cltc INT NULL,
  PRIMARY KEY (Code_evenement, Code_coureur, Code_course, Code_manche, Code_juge)
);

CREATE TABLE Resultat_Adresse (
  Code_evenement INT NOT NULL,
  Code_coureur CHAR(15) NOT NULL,
  Adresse1 CHAR(50) NULL,
  Adresse2 CHAR(50) NULL,
  Adresse3 CHAR(50) NULL,
  Code_postal CHAR(10) NULL,
  Ville CHAR(50) NULL,
  Pays CHAR(30) NULL,
  Tel CHAR(20) NULL,
  Tel_bureau CHAR(20) NULL,
  Tel_portable CHAR(20) NULL,
  Fax CHAR(20) NULL,
  Email CHAR(80) NULL,
  PRIMARY KEY (Code_evenement, Code_coureur)
);

CREATE TABLE Resultat_Journal (
  Code_evenement INT NOT NULL,
  Code_coureur CHAR(15) NOT NULL,
  Date_action DATETIME NOT NULL,
  Identite VARCHAR(60) NULL,
  Type_action CHAR(20) NULL,
  Utilisateur CHAR(30) NULL,
  PRIMARY KEY (Code_evenement, Code_coureur, Date_action)
);

CREATE TABLE Resultat_Log (
  Code_evenement INT NOT NULL,
  Code_manche INT NOT NULL,
  Code_log INT NOT NULL,
  Date_log DATETIME NULL,
  Dossard CHAR(8) NULL,
  Id_passage SMALLINT NULL,
  Temps INT NULL,
  Clt INT NULL,
  Device CHAR(30) NULL,
  PRIMARY KEY (Code_evenement, Code_manche, Code_log)
);

CREATE TABLE Resultat_Passage (
  Code_evenement INT NOT NULL,
  Code_manche INT NOT NULL,
  Code_coureur CHAR(15) NOT NULL,
  PRIMARY KEY (Code_evenement, Code_manche, Code_coureur)
);

CREATE TABLE Resultat_Time (
  Code_evenement INT NOT NULL,
  Code_manche INT NOT NULL,
  Code_coureur CHAR(15) NOT NULL,
  PRIMARY KEY (Code_evenement, Code_manche, Code_coureur)
);

CREATE TABLE Resultat_Chrono (
  Code_evenement INT NOT NULL,
  Code_manche INT NOT NULL,
  Seq INT NOT NULL,
  Id INT NULL,
  Dossard CHAR(8) NULL,
  Dossard_anc CHAR(8) NULL,
  Heure INT NULL,
  Origine CHAR(1) NULL,
  Tag CHAR(30) NULL,
  Connector CHAR(30) NULL,
  Device CHAR(30) NULL,
  Log INT NULL,
  State CHAR(1) NULL,
  PRIMARY KEY (Code_evenement, Code_manche, Seq)
);
CREATE INDEX Resultat_Chrono_Dossard ON Resultat_Chrono (Code_evenement, Code_manche, Dossard, Seq);

CREATE TABLE Depart_Chrono (
  Code_evenement INT NOT NULL,
  Code_manche INT NOT NULL,
  Dossard INT NOT NULL,
  Heure INT NULL,
  PRIMARY KEY (Code_evenement, Code_manche, Dossard)
);

CREATE TABLE tagID_Correspondance (
  Code INT NOT NULL,
  TagID VARCHAR(15) NOT NULL,
  Dossard INT NOT NULL,
  TypeTable VARCHAR(5) NOT NULL,
  PRIMARY KEY (Code, TagID),
  UNIQUE (Code, Dossard)
);

CREATE TABLE tagID_Finish (
  Code INT NOT NULL,
  AdresseIP VARCHAR(17) NOT NULL,
  LoopID VARCHAR(7) NOT NULL,
  LoopCanal VARCHAR(10) NOT NULL DEFAULT '',
  TagID VARCHAR(11) NOT NULL,
  Passage INT NOT NULL,
  Tour INT NOT NULL,
  PRIMARY KEY (Code, AdresseIP, TagID, Passage, LoopID, LoopCanal)
);

CREATE TABLE tagID_Passings (
  Code INT NOT NULL,
  AdresseIP VARCHAR(17) NOT NULL,
  Port INT NOT NULL,
  LoopID VARCHAR(7) NOT NULL,
  LoopCanal VARCHAR(10) NOT NULL DEFAULT '',
  passage INT NOT NULL,
  Passings INT NOT NULL,
  ID_1er_Inter INT NOT NULL DEFAULT '1',
  TypeTable VARCHAR(3) NULL DEFAULT NULL,
  DelayDoubleDetect INT NOT NULL,
  CountTourActif INT NOT NULL DEFAULT '0',
  SystemeActif INT NOT NULL DEFAULT '0',
  PRIMARY KEY (Code, AdresseIP, Port, LoopID, passage, LoopCanal)
);

CREATE TABLE tagID_Tour (
  Code INT NOT NULL,
  AdresseIP VARCHAR(17) NOT NULL,
  bibMini INT NOT NULL,
  bibMax INT NOT NULL,
  LoopID VARCHAR(7) NOT NULL,
  LoopCanal VARCHAR(10) NOT NULL,
  Tour INT NOT NULL,
  PRIMARY KEY (Code, AdresseIP, bibMini, bibMax, LoopID, LoopCanal)
);

CREATE TABLE tagID_TourPena (
  Code INT NOT NULL,
  AdresseIP VARCHAR(15) NOT NULL,
  LoopID VARCHAR(7) NOT NULL,
  LoopCanal VARCHAR(10) NOT NULL,
  Dossard INT NOT NULL,
  Tir1 INT NOT NULL,
  Tir2 INT NOT NULL,
  Tir3 INT NOT NULL,
  Tir4 INT NOT NULL,
  Num_Tir INT NOT NULL,
  PRIMARY KEY (Code, AdresseIP, LoopID, Dossard, LoopCanal)
);

CREATE TABLE Coureur (
  Code_coureur CHAR(15) NOT NULL,
  Nom CHAR(30) NULL,
  Prenom CHAR(25) NULL,
  Sexe CHAR(1) NULL,
  Naissance DATE NULL,
  Code_nation CHAR(5) NULL,
  Code_comite CHAR(5) NULL,
  Code_club CHAR(10) NULL,
  Club CHAR(40) NULL,
  Date_validite DATE NULL,
  Date_synchronisation DATETIME NULL,
  Info CHAR(30) NULL,
  Id_utilisateur INT NULL,
  Surclassement INT NULL,
  Certificat_Medical CHAR(30) NULL,
  PRIMARY KEY (Code_coureur)
);

CREATE TABLE Coureur_Adresse (
  Code_coureur CHAR(15) NOT NULL,
  Adresse1 CHAR(50) NULL,
  Adresse2 CHAR(50) NULL,
  Adresse3 CHAR(50) NULL,
  Code_postal CHAR(10) NULL,
  Ville CHAR(50) NULL,
  Pays CHAR(30) NULL,
  Tel CHAR(20) NULL,
  Tel_bureau CHAR(20) NULL,
  Tel_portable CHAR(20) NULL,
  Fax CHAR(20) NULL,
  Email CHAR(80) NULL,
  PRIMARY KEY (Code_coureur)
);

CREATE TABLE Coureur_Equipe (
  matric CHAR(15) NOT NULL,
  Code_saison CHAR(8) NOT NULL,
  Code_comite CHAR(5) NULL,
  Nom_club CHAR(40) NULL,
  PRIMARY KEY (matric, Code_saison)
);

CREATE TABLE Classement_Coureur (
  Code_coureur CHAR(15) NOT NULL,
  Type_classement CHAR(10) NOT NULL,
  Code_liste INT NOT NULL,
  Point DOUBLE NULL,
  Clt INT NULL,
  PRIMARY KEY (Code_coureur, Type_classement, Code_liste)
);

CREATE TABLE Liste (
  Code_liste INT NOT NULL,
  Type_classement CHAR(10) NOT NULL,
  Libelle CHAR(60) NULL,
  Validfrom DATE NULL,
  Commentaire VARCHAR(255) NULL,
  PRIMARY KEY (Code_liste, Type_classement)
);

CREATE TABLE Liste_Discipline (
  Code_liste INT NOT NULL,
  Type_classement CHAR(10) NOT NULL,
  Sexe CHAR(1) NOT NULL,
  Adder1 DOUBLE NULL,
  Maxpoints DOUBLE NULL,
  Zvalue DOUBLE NULL,
  Adder2 DOUBLE NULL,
  Adder3 DOUBLE NULL,
  Adder4 DOUBLE NULL,
  PRIMARY KEY (Code_liste, Type_classement, Sexe)
);

CREATE TABLE Correspondance (
  Code1 CHAR(20) NOT NULL,
  Code2 CHAR(20) NOT NULL,
  PRIMARY KEY (Code1, Code2)
);

CREATE TABLE Club (
  Matric INT NOT NULL,
  Nom_reduit CHAR(30) NULL,
  Nom_complet CHAR(60) NULL,
  Code_comite CHAR(5) NULL,
  Numero_comite CHAR(5) NULL,
  Code_club CHAR(10) NULL,
  Code_postal CHAR(10) NULL,
  Ville CHAR(50) NULL,
  PRIMARY KEY (Matric)
);

CREATE TABLE Club_ZDPL (
  Code CHAR(10) NOT NULL,
  Nom CHAR(60) NULL,
  PRIMARY KEY (Code)
);

CREATE TABLE ClubQrx (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  Nom CHAR(60) NULL
);

CREATE TABLE Comite (
  Code CHAR(5) NOT NULL,
  Numero INT NULL,
  Libelle CHAR(40) NULL,
  PRIMARY KEY (Code)
);

CREATE TABLE Nation (
  Code CHAR(5) NOT NULL,
  Libelle CHAR(40) NULL,
  PRIMARY KEY (Code)
);

CREATE TABLE Station (
  Nom CHAR(50) NOT NULL,
  PRIMARY KEY (Nom)
);

CREATE TABLE Moniteur (
  Matric CHAR(15) NOT NULL,
  MatricKVB CHAR(15) NULL,
  Nom CHAR(30) NULL,
  Prenom CHAR(25) NULL,
  Sexe CHAR(1) NULL,
  Naissance DATE NULL,
  Ecole CHAR(40) NULL,
  Diplome CHAR(3) NULL,
  Diplome_nordique CHAR(3) NULL,
  Statut CHAR(6) NULL,
  Qrx CHAR(10) NULL,
  PRIMARY KEY (Matric)
);

CREATE TABLE Qrx (
  Code CHAR(10) NOT NULL,
  Nom CHAR(50) NULL,
  PRIMARY KEY (Code)
);

CREATE TABLE Ouvreur (
  Code CHAR(15) NOT NULL,
  Matric CHAR(15) NULL,
  Nom CHAR(30) NULL,
  Prenom CHAR(30) NULL,
  Handicap_alpin DOUBLE NULL,
  Handicap_fond DOUBLE NULL,
  Handicap_surf DOUBLE NULL,
  Handicap_sx DOUBLE NULL,
  PRIMARY KEY (Code)
);

CREATE TABLE Brisalp (
  Code CHAR(15) NOT NULL,
  Nom CHAR(30) NULL,
  Prenom CHAR(25) NULL,
  Sexe CHAR(1) NULL,
  Naissance DATE NULL,
  Adresse1 CHAR(50) NULL,
  Adresse2 CHAR(50) NULL,
  Adresse3 CHAR(50) NULL,
  Code_postal CHAR(10) NULL,
  Ville CHAR(50) NULL,
  Pays CHAR(30) NULL,
  PRIMARY KEY (Code)
);

CREATE TABLE Expediteur (
  Nation CHAR(5) NOT NULL,
  Club CHAR(40) NULL,
  Comite CHAR(10) NULL,
  Responsable CHAR(80) NULL,
  PRIMARY KEY (Nation)
);

CREATE TABLE Discipline (
  Code_activite CHAR(8) NOT NULL,
  Code_entite CHAR(8) NOT NULL,
  Code_saison CHAR(8) NOT NULL,
  Code CHAR(10) NOT NULL,
  Libelle CHAR(50) NULL,
  Code_international CHAR(10) NULL,
  Facteur_f DOUBLE NULL,
  Ordre INT NULL,
  Officiel CHAR(1) NULL,
  Code_origine CHAR(10) NULL,
  Format_temps CHAR(40) NULL,
  Montee_maxi INT NULL,
  Sexe CHAR(1) NULL,
  PRIMARY KEY (Code_activite, Code_entite, Code_saison, Code)
);

CREATE TABLE Categorie (
  Code_activite CHAR(8) NOT NULL,
  Code_entite CHAR(8) NOT NULL,
  Code_saison CHAR(8) NOT NULL,
  Code_grille CHAR(15) NOT NULL,
  Code CHAR(10) NOT NULL,
  Libelle CHAR(40) NULL,
  An_min INT NULL,
  An_max INT NULL,
  Sexe CHAR(1) NULL,
  Type CHAR(1) NULL,
  Ordre INT NULL,
  Officiel CHAR(1) NULL,
  Code_origine CHAR(10) NULL,
  PRIMARY KEY (Code_activite, Code_entite, Code_saison, Code_grille, Code)
);

CREATE TABLE Grille_Categorie (
  Code_activite CHAR(8) NOT NULL,
  Code_entite CHAR(8) NOT NULL,
  Code_saison CHAR(8) NOT NULL,
  Code CHAR(15) NOT NULL,
  Libelle CHAR(40) NULL,
  Officiel CHAR(1) NULL,
  Ordre INT NULL,
  Code_origine CHAR(10) NULL,
  PRIMARY KEY (Code_activite, Code_entite, Code_saison, Code)
);

CREATE TABLE Niveau (
  Code_activite CHAR(8) NOT NULL,
  Code_entite CHAR(8) NOT NULL,
  Code_saison CHAR(8) NOT NULL,
  Code CHAR(10) NOT NULL,
  Libelle CHAR(40) NULL,
  Sexe CHAR(1) NULL,
  Niveau CHAR(20) NULL,
  Officiel CHAR(1) NULL,
  Code_calendrier CHAR(10) NULL,
  Ordre INT NULL,
  Code_origine CHAR(10) NULL,
  Pen_min DOUBLE NULL,
  Pen_max DOUBLE NULL,
  Note_forfaitaire DOUBLE NULL,
  Additif_de_circuit DOUBLE NULL,
  Course_min_gs1 DOUBLE NULL,
  PRIMARY KEY (Code_activite, Code_entite, Code_saison, Code)
);

CREATE TABLE Regroupement (
  Code_activite CHAR(8) NOT NULL,
  Code_entite CHAR(8) NOT NULL,
  Code_saison CHAR(8) NOT NULL,
  Code CHAR(10) NOT NULL,
  Libelle CHAR(40) NULL,
  Libelle_Impression CHAR(30) NULL,
  Ordre INT NULL,
  Code_origine CHAR(10) NULL,
  Officiel CHAR(1) NULL,
  PRIMARY KEY (Code_activite, Code_entite, Code_saison, Code)
);

CREATE TABLE Grille_Point_Place (
  Code_activite CHAR(8) NOT NULL,
  Code_entite CHAR(8) NOT NULL,
  Code_saison CHAR(8) NOT NULL,
  Code CHAR(15) NOT NULL,
  Libelle CHAR(40) NULL,
  Officiel CHAR(1) NULL,
  Ordre INT NULL,
  PRIMARY KEY (Code_activite, Code_entite, Code_saison, Code)
);

CREATE TABLE Place_Valeur (
  Code_activite CHAR(8) NOT NULL,
  Code_entite CHAR(8) NOT NULL,
  Code_saison CHAR(8) NOT NULL,
  Code_grille CHAR(15) NOT NULL,
  Place INT NOT NULL,
  Valeur DOUBLE NULL,
  Point DOUBLE NULL,
  PRIMARY KEY (Code_activite, Code_entite, Code_saison, Code_grille, Place)
);

CREATE TABLE Activite (
  Code CHAR(8) NOT NULL,
  Libelle CHAR(40) NULL,
  Lettre_identification CHAR(1) NULL,
  Affichage CHAR(1) NULL,
  PRIMARY KEY (Code)
);

CREATE TABLE Entite (
  Code CHAR(8) NOT NULL,
  Libelle CHAR(40) NULL,
  Affichage CHAR(1) NULL,
  PRIMARY KEY (Code)
);

CREATE TABLE Saison (
  Code CHAR(8) NOT NULL,
  Libelle CHAR(40) NULL,
  Date_debut DATE NULL,
  Date_fin DATE NULL,
  PRIMARY KEY (Code)
);

CREATE TABLE Origine (
  Code CHAR(10) NOT NULL,
  Libelle CHAR(40) NULL,
  PRIMARY KEY (Code)
);

CREATE TABLE Sexe (
  Code CHAR(1) NOT NULL,
  Libelle CHAR(40) NULL,
  PRIMARY KEY (Code)
);

CREATE TABLE Categorie_Coureur (
  Code CHAR(5) NOT NULL,
  Libelle CHAR(40) NULL,
  Ordre INT NULL,
  PRIMARY KEY (Code)
);

CREATE TABLE Type_Calendrier (
  Code CHAR(10) NOT NULL,
  Libelle CHAR(40) NULL,
  PRIMARY KEY (Code)
);

CREATE TABLE Medaille (
  Code_discipline CHAR(10) NOT NULL,
  Borne_sup DOUBLE NOT NULL,
  Libelle CHAR(30) NULL,
  Info CHAR(30) NULL,
  PRIMARY KEY (Code_discipline, Borne_sup)
);

CREATE TABLE Pistes (
  Matricule INT NOT NULL,
  Code_activite CHAR(8) NOT NULL,
  Nom_piste CHAR(60) NULL,
  Nom_station CHAR(60) NULL,
  Code_gestionnaire CHAR(20) NULL,
  Remarque VARCHAR(255) NULL,
  Homologation_fis CHAR(20) NULL,
  Homologation_kvb CHAR(20) NULL,
  Code_saison CHAR(8) NULL,
  Categorie CHAR(10) NULL,
  Discipline CHAR(10) NULL,
  Altitude_depart INT NULL,
  Altitude_arrivee INT NULL,
  Montee_denivele INT NULL,
  Montee_totale INT NULL,
  Longueur INT NULL,
  PRIMARY KEY (Matricule, Code_activite)
);

CREATE TABLE Tremplin (
  Code CHAR(10) NOT NULL,
  Nom CHAR(60) NOT NULL,
  Lieu CHAR(60) NULL,
  Certificat_KVB CHAR(20) NULL,
  Certificat_FIS CHAR(20) NULL,
  P DOUBLE NULL,
  K DOUBLE NULL,
  HS DOUBLE NULL,
  Compensation_elan DOUBLE NULL,
  Compensation_vent_face DOUBLE NULL,
  Compensation_vent_arriere DOUBLE NULL,
  PRIMARY KEY (Code)
);

CREATE TABLE Tremplin_Compensation (
  Code_tremplin CHAR(10) NOT NULL,
  Plateforme INT NOT NULL,
  Distance INT NULL,
  PRIMARY KEY (Code_tremplin, Plateforme)
);

CREATE TABLE PointMetre (
  Lg_mini INT NOT NULL,
  Lg_maxi INT NULL,
  Valeur DOUBLE NULL,
  PRIMARY KEY (Lg_mini)
);

CREATE TABLE PointMinute (
  Ordre INT NOT NULL,
  Point DOUBLE NULL,
  Piste CHAR(20) NULL,
  Point_sec DOUBLE NULL,
  PRIMARY KEY (Ordre)
);
