#include "database/ReceivedImageOwner.h"

#include <gtest/gtest.h>

using namespace station;

TEST(ReceivedImageOwner, OnlyTheCurrentPatientsIdJoinsTheCurrentStudy)
{
    struct Case {
        const char* image;
        const char* current;
        bool joins;
    } cases[] = {
        {"P-4711", "P-4711", true},
        {" p-4711 ", "P-4711", true},       // as the database keys IDs: trimmed, any case
        {"P-4712", "P-4711", false},        // another patient's image
        {"P-4711", "000-000-000", false},   // received during an emergency study
        {"", "P-4711", false},              // no ID: its own (generated) patient
        {"P-4711", "", false},              // nobody registered yet
        {"", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReceivedImageOwner::belongsToCurrentPatient(c.image, c.current), c.joins)
            << c.image << " / " << c.current;
}
