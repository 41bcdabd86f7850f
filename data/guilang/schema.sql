-- The language database GUI/guilang.dat: every caption, column title and
-- message of the station in German, English and Swedish. Keys compare without
-- regard to case, as the station's control names always have.
CREATE TABLE "tblComponents" (
    "ComponentName" TEXT PRIMARY KEY COLLATE NOCASE,
    "DeutschValue" TEXT,
    "EnglishValue" TEXT,
    "SvenskaValue" TEXT
);

CREATE TABLE "tblTitles" (
    "ComponentName" TEXT PRIMARY KEY COLLATE NOCASE,
    "DeutschValue" TEXT,
    "EnglishValue" TEXT,
    "SvenskaValue" TEXT
);

CREATE TABLE "tblMessages" (
    "ID" INTEGER PRIMARY KEY,
    "DeutschValue" TEXT,
    "EnglishValue" TEXT,
    "SvenskaValue" TEXT
);
