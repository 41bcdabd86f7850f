/*
 * Maps free body-part text to a coded value and meaning by a case-insensitive substring search
 * over a fixed word table. The first entry found in table order wins, so "LUMBAR SPINE AP" is
 * found as "LUMBAR" and "CHEST PA" as "CHEST". Text that contains none of the words gives an empty
 * Code.
 */
#include "acquisition/AnatomicRegionCodes.h"

namespace station {

AnatomicRegionCodes::Code AnatomicRegionCodes::forBodypart(const QString& bodypart)
{
    struct Entry {
        const char* word;
        const char* value;
        const char* meaning;
    };
    // Most specific words first: "THORACIC SPINE" is a spine, not the chest.
    static const Entry table[] = {
        {"CERVICAL", "122494005", "Cervical spine"}, {"THORACIC", "122495006", "Thoracic spine"},
        {"LUMBAR", "122496007", "Lumbar spine"},     {"CSPINE", "122494005", "Cervical spine"},
        {"TSPINE", "122495006", "Thoracic spine"},   {"LSPINE", "122496007", "Lumbar spine"},
        {"CHEST", "51185008", "Chest"},              {"THORAX", "51185008", "Chest"},
        {"ABDOMEN", "818983003", "Abdomen"},         {"PELVIS", "816092008", "Pelvis"},
        {"SKULL", "89546000", "Skull"},              {"SHOULDER", "16982005", "Shoulder"},
        {"ELBOW", "76248009", "Elbow"},              {"WRIST", "8205005", "Wrist"},
        {"HAND", "85562004", "Hand"},                {"HIP", "29836001", "Hip"},
        {"KNEE", "72696002", "Knee"},                {"ANKLE", "70258002", "Ankle"},
        {"FOOT", "56459004", "Foot"},                {"BREAST", "76752008", "Breast"},
    };
    // Upper-casing makes "chest pa" and "Chest PA" match the same entry.
    const QString upper = bodypart.toUpper();
    for (const Entry& e : table)
        if (upper.contains(QLatin1String(e.word)))
            return {QString::fromLatin1(e.value), QString::fromLatin1(e.meaning)};
    // Both fields stay empty when no word matches.
    return {};
}

}  // namespace station
