#pragma once

#include <QString>

namespace station {

struct CurrentStudy;
class ImageRecords;
class LanguageTexts;
class Logger;
class MessageCache;
class PatientDatabase;
class PatientPanel;
class PatientRecords;
struct Settings;
class SettingsStore;
struct StationIdentity;

// What the windows of the patient and image database work with: the
// station's settings, texts and log, and the main window's current patient,
// study and database connection. The main window fills it once; every
// reference outlives the windows.
struct DatabaseWindowContext {
    QString appFolder;
    Settings& settings;
    const SettingsStore& store;
    const Logger& logger;
    LanguageTexts& texts;
    const MessageCache& messages;
    const StationIdentity& identity;
    PatientDatabase& database;
    PatientPanel& panel;
    CurrentStudy& study;
    PatientRecords& patients;
    ImageRecords& images;
};

}  // namespace station
