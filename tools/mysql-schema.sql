-- The complete current schema of Notella on a MariaDB or MySQL server.
-- Apply once to an empty database:  mariadb -h HOST -u USER -p DATABASE < mysql-schema.sql
-- Then start the program with "-IP" and the server named in config.ini.

CREATE TABLE absender (
  id INT AUTO_INCREMENT PRIMARY KEY,
  firma TEXT, name TEXT, zusatz TEXT, strasse TEXT, ort TEXT, fon TEXT, fax TEXT,
  freitext TEXT, bank TEXT, sonstiges TEXT,
  INDEX absender_name (name(64))
) CHARACTER SET utf8mb4;

CREATE TABLE empfaenger (
  id INT AUTO_INCREMENT PRIMARY KEY,
  firma TEXT, anrede TEXT, name TEXT, zusatz TEXT, strasse TEXT, ort TEXT, fon TEXT, fax TEXT,
  INDEX empfaenger_name (name(64))
) CHARACTER SET utf8mb4;

CREATE TABLE dokumente (
  id INT AUTO_INCREMENT PRIMARY KEY,
  datum TEXT, warum TEXT, betreff TEXT, ort TEXT, anrede TEXT, nachricht LONGTEXT, gruss TEXT, unter TEXT,
  a1 TEXT, a2 TEXT, a3 TEXT, a4 TEXT, a5 TEXT, a6 TEXT,
  e1 TEXT, e2 TEXT, e3 TEXT, e4 TEXT, e5 TEXT, e6 TEXT,
  a0 TEXT, e0 TEXT, anredeempf TEXT, anlagen TEXT, schuber TEXT, freitext TEXT, sonstiges TEXT, bank TEXT,
  INDEX dokumente_schuber (schuber(64)),
  INDEX dokumente_betreff (betreff(64))
) CHARACTER SET utf8mb4;

CREATE TABLE schubkasten (id INT AUTO_INCREMENT PRIMARY KEY, gruppe TEXT) CHARACTER SET utf8mb4;
CREATE TABLE Update_v01 (id INT AUTO_INCREMENT PRIMARY KEY, gruppe TEXT) CHARACTER SET utf8mb4;
CREATE TABLE Update_v02 (id INT AUTO_INCREMENT PRIMARY KEY, gruppe TEXT) CHARACTER SET utf8mb4;
CREATE TABLE Update_v02_01 (id INT AUTO_INCREMENT PRIMARY KEY, gruppe TEXT) CHARACTER SET utf8mb4;
CREATE TABLE Update_v03 (id INT PRIMARY KEY, gruppe TEXT) CHARACTER SET utf8mb4;

INSERT INTO schubkasten (gruppe) VALUES ('Allgemein'), ('Privates'), ('Bewerbungen'), ('Geschäftliches'),
  ('Versicherung');

-- The archive list: the listed columns of every letter, kept in step by the triggers whoever
-- writes, so that a folder is sorted from this narrow table instead of from every letter with
-- its message. dokumente_suche: pruefsumme identifies a letter's searched text; the program fills
-- signatur (which three-byte pieces the lower-case text holds) in the background, and the search
-- reads only the letters whose signature can hold the term. A letter whose text changes loses its
-- signature. Update_v04 tells the program that both tables are complete.
-- ordner and sk (Update_v05) let the program sort only a page's neighbourhood: ordner is the
-- folder name (NULL when longer than 500 characters), sk the first 64 bytes of the recipient's
-- weights in the German order, padded as the collation compares, so that it never contradicts
-- that order. The server computes both from the row, whoever writes it.
-- dokumente_suche_offen (Update_v06) finds the letters without a signature, so that the
-- program fills those without reading every signature.
-- dokumente_suche_scheiben (Update_v07) holds the signatures by bit, for blocks of 4096 ids
-- (bit n of `bits` belongs to letter block * 4096 + n), so that a search reads only its term's
-- bits; geschnitten is the checksum of the text a letter had when its block was sliced, and
-- ungeschnitten marks the letters saved since, which the search reads through their signatures.
CREATE TABLE dokumente_liste (
  id INT PRIMARY KEY, schuber TEXT, e0 TEXT, e1 TEXT, datum TEXT, betreff TEXT,
  ordner VARCHAR(500) AS (IF(CHAR_LENGTH(schuber) <= 500, schuber, NULL)) STORED,
  sk VARBINARY(64) AS (IF(e0 IS NULL, '', LEFT(CONCAT(
    WEIGHT_STRING(CONVERT(e0 USING utf8mb4) COLLATE utf8mb4_unicode_520_ci),
    REPEAT(WEIGHT_STRING(CONVERT(' ' USING utf8mb4) COLLATE utf8mb4_unicode_520_ci), 32)), 64))) STORED,
  INDEX dokumente_liste_schuber (schuber(64)),
  INDEX dokumente_liste_ordner (ordner, sk, id),
  INDEX dokumente_liste_sk (sk, id)
) CHARACTER SET utf8mb4;
CREATE TABLE dokumente_suche (id INT PRIMARY KEY, pruefsumme CHAR(64), signatur VARBINARY(512),
  geschnitten CHAR(64), ungeschnitten TINYINT AS (NOT (geschnitten <=> pruefsumme)) VIRTUAL,
  INDEX dokumente_suche_offen (signatur(1)),
  INDEX dokumente_suche_ungeschnitten (ungeschnitten)) CHARACTER SET utf8mb4;
CREATE TABLE dokumente_suche_scheiben (bit SMALLINT NOT NULL, block INT NOT NULL,
  bits VARBINARY(512) NOT NULL, PRIMARY KEY (bit, block));
DELIMITER //
CREATE TRIGGER dokumente_liste_neu AFTER INSERT ON dokumente FOR EACH ROW BEGIN
  REPLACE INTO dokumente_liste (id, schuber, e0, e1, datum, betreff)
    VALUES (NEW.id, NEW.schuber, NEW.e0, NEW.e1, NEW.datum, NEW.betreff);
  REPLACE INTO dokumente_suche (id, pruefsumme) VALUES (NEW.id,
    SHA2(CONCAT_WS(' ', NEW.warum, NEW.betreff, NEW.nachricht, NEW.e1, NEW.e0, NEW.datum), 256));
END//
CREATE TRIGGER dokumente_liste_nachher AFTER UPDATE ON dokumente FOR EACH ROW BEGIN
  IF OLD.id <> NEW.id THEN
    DELETE FROM dokumente_liste WHERE id = OLD.id;
    DELETE FROM dokumente_suche WHERE id = OLD.id;
  END IF;
  REPLACE INTO dokumente_liste (id, schuber, e0, e1, datum, betreff)
    VALUES (NEW.id, NEW.schuber, NEW.e0, NEW.e1, NEW.datum, NEW.betreff);
  INSERT INTO dokumente_suche (id, pruefsumme) VALUES (NEW.id,
    SHA2(CONCAT_WS(' ', NEW.warum, NEW.betreff, NEW.nachricht, NEW.e1, NEW.e0, NEW.datum), 256))
    ON DUPLICATE KEY UPDATE signatur = IF(pruefsumme = VALUES(pruefsumme), signatur, NULL),
                            pruefsumme = VALUES(pruefsumme);
END//
CREATE TRIGGER dokumente_liste_weg AFTER DELETE ON dokumente FOR EACH ROW BEGIN
  DELETE FROM dokumente_liste WHERE id = OLD.id;
  DELETE FROM dokumente_suche WHERE id = OLD.id;
END//
DELIMITER ;
CREATE TABLE Update_v04 (id INT PRIMARY KEY, gruppe TEXT) CHARACTER SET utf8mb4;
CREATE TABLE Update_v05 (id INT PRIMARY KEY, gruppe TEXT) CHARACTER SET utf8mb4;
CREATE TABLE Update_v06 (id INT PRIMARY KEY, gruppe TEXT) CHARACTER SET utf8mb4;
CREATE TABLE Update_v07 (id INT PRIMARY KEY, gruppe TEXT) CHARACTER SET utf8mb4;
