-- The patient database as the first station version created it (user_version 0),
-- kept to test the upgrade of a station that keeps its database.
-- The patient and image database of the station: "local.mdb" and its empty
-- template "defaultlocal.mdb", which start-up copies when "local.mdb" is missing.
--
-- Values as stored:
--   * Dates and times are ISO texts, so that they sort and compare as dates:
--     Birthdate "yyyy-MM-dd", StudyDate "yyyy-MM-dd HH:mm:ss", ImageTime
--     "HH:mm:ss". The CHECK constraints keep any other writer to these forms;
--     a text in another form fails its statement instead of breaking every
--     later comparison. The station shows them in its short date format.
--   * Archived is a boolean stored as -1 (true) and 0 (false). Any other
--     non-zero value written to it (marking an image sent writes 1) is stored
--     as -1 by the triggers below, so a test for -1 finds every archived image.
--   * Identifiers and names compare without regard to case, as users type
--     them: PATID, FKeyPatID1, AccessionNumber and Bodypart use NOCASE, which
--     folds ASCII letters.
--   * Names must also match without case for letters beyond ASCII ("Ä", "ö",
--     "å" in German and Swedish names), which NOCASE and LIKE do not fold.
--     LastNameFold and FirstNameFold hold the Unicode case-folded (NFC) names;
--     the station fills them whenever it writes a name and compares, searches
--     and sorts by them. They are plain columns (no custom SQL function), so
--     any SQLite tool can still read and write this file; a row written
--     without them (NULL) is folded by the station when it next opens the file.
--
-- Statements commit one by one into a write-ahead log: a crash of the station
-- never loses a committed statement, and readers never wait for a writer.
PRAGMA journal_mode = WAL;

CREATE TABLE Patient (
    PATID         TEXT NOT NULL COLLATE NOCASE,
    LastName      TEXT COLLATE NOCASE,
    FirstName     TEXT COLLATE NOCASE,
    Birthdate     TEXT CHECK (Birthdate IS NULL OR Birthdate GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]'),
    Sex           TEXT COLLATE NOCASE,
    LastNameFold  TEXT,
    FirstNameFold TEXT
);

-- The patient ID is the key: every insert is preceded by a count, and the
-- unique index turns a slip past that count into a failed insert instead of a
-- second patient under the same ID (which would list every image twice).
CREATE UNIQUE INDEX PatientID ON Patient (PATID);
-- Name searches, name matches and the browser's order by name.
CREATE INDEX PatientName ON Patient (LastNameFold, FirstNameFold, PATID);

CREATE TABLE Images (
    InstanceUID     TEXT NOT NULL,
    FKeyPatID1      TEXT COLLATE NOCASE,
    StudyUID        TEXT,
    AccessionNumber TEXT COLLATE NOCASE,
    Bodypart        TEXT COLLATE NOCASE,
    StudyDate       TEXT CHECK (StudyDate IS NULL OR StudyDate GLOB
                        '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9]'),
    ImageTime       TEXT CHECK (ImageTime IS NULL OR ImageTime GLOB '[0-2][0-9]:[0-5][0-9]:[0-5][0-9]'),
    Archived        INTEGER NOT NULL DEFAULT 0
);

-- One row per image file: the UID is also the file name.
CREATE UNIQUE INDEX ImageUID ON Images (InstanceUID);
-- The join to the patient, a patient's image list and the search for
-- patients without images; it also holds every column the study search of
-- the browser reads from Images, so that search never visits the rows.
CREATE INDEX ImagePatient ON Images (FKeyPatID1, StudyUID, StudyDate);
-- A study's image list.
CREATE INDEX ImageStudy ON Images (StudyUID, ImageTime);
-- Clean-up by age and by archive state (the counts read these indexes only).
CREATE INDEX ImageStudyDate ON Images (StudyDate);
CREATE INDEX ImageArchived ON Images (Archived);
-- Whether a worklist entry's study exists already.
CREATE INDEX ImageAccession ON Images (AccessionNumber);

CREATE TRIGGER ImageArchivedOnInsert AFTER INSERT ON Images
WHEN NEW.Archived NOT IN (0, -1)
BEGIN
    UPDATE Images SET Archived = -1 WHERE rowid = NEW.rowid;
END;

CREATE TRIGGER ImageArchivedOnUpdate AFTER UPDATE OF Archived ON Images
WHEN NEW.Archived NOT IN (0, -1)
BEGIN
    UPDATE Images SET Archived = -1 WHERE rowid = NEW.rowid;
END;

-- Every image with the names of its patient. The join is an outer join: an
-- image whose patient row is missing (its ID was changed in the patient
-- dialog, or storing the patient failed) stays listed with empty names, so
-- the clean-up still counts and deletes its file instead of leaving it on
-- the disk for ever. A search by name never lists it (a missing name matches
-- no pattern). With the outer join and the unique PATID the view has exactly
-- one row per image, so the clean-up counts read Images and its indexes alone.
CREATE VIEW view_images AS
SELECT Images.InstanceUID, Images.FKeyPatID1, Images.StudyUID, Images.AccessionNumber, Images.Bodypart,
       Images.StudyDate, Images.ImageTime, Images.Archived,
       Patient.LastName, Patient.FirstName, Patient.Birthdate, Patient.Sex,
       Patient.LastNameFold, Patient.FirstNameFold
FROM Images LEFT JOIN Patient ON Patient.PATID = Images.FKeyPatID1;
