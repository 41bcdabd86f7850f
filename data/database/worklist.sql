-- The local appointment database "gdt/worklist.dat". The practice-system
-- interface writes the appointments; the station only reads view_termin.
-- Times and dates are ISO texts: TerminZeit "yyyy-MM-dd HH:mm:ss" (the
-- station shows its time of day), Birthdate "yyyy-MM-dd".
CREATE TABLE Termin (
    TerminID         INTEGER PRIMARY KEY,
    TerminZeit       TEXT NOT NULL,
    PATID            TEXT NOT NULL,
    LastName         TEXT NOT NULL,
    FirstName        TEXT NOT NULL,
    Birthdate        TEXT NOT NULL,
    Sex              TEXT NOT NULL,
    AccessionNumber  TEXT,
    TerminBodypart   TEXT,
    StudyDescription TEXT
);

CREATE INDEX TerminTime ON Termin (TerminZeit);

CREATE VIEW view_termin AS
SELECT TerminZeit, LastName, FirstName, Birthdate, PATID, Sex, AccessionNumber, TerminBodypart, StudyDescription
FROM Termin
ORDER BY TerminZeit;
