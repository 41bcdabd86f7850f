/*
 * Assembles the worklist C-FIND identifier as one ToolkitDataset. returnKeys() gives each
 * requested attribute an empty value, which asks the node to send it back. The few attributes
 * given values act as matching keys that restrict the answer to this station's steps for one day.
 */
#include "worklist/WorklistIdentifier.h"

#include "dicom_toolkit/DicomTags.h"

#include <initializer_list>

namespace station {

namespace {
ToolkitDataset returnKeys(std::initializer_list<ToolkitTag> tags)
{
    ToolkitDataset d;
    for (ToolkitTag t : tags)
        d.setEmpty(t);
    return d;
}
}  // namespace

ToolkitDataset WorklistIdentifier::build(const WorklistSettings& settings, const QDate& today)
{
    using namespace tag;
    ToolkitDataset id = returnKeys({SpecificCharacterSet, AccessionNumber, ReferringPhysicianName, PatientName,
                                    PatientID, PatientBirthDate, PatientSex, PatientSize, PatientWeight, PatientAddress,
                                    MedicalAlerts, Allergies, BodyPartExamined, StudyInstanceUID, RequestingPhysician,
                                    RequestingService, RequestedProcedureDescription, AdmissionID, SpecialNeeds,
                                    CurrentPatientLocation, PatientInstitutionResidence, PatientState,
                                    RequestedProcedureID, RequestedProcedurePriority, PatientTransportArrangements,
                                    ConfidentialityConstraintOnPatientDataDescription});
    id.setText(PregnancyStatus, QStringLiteral("0"));
    // Each sequence carries one item of empty keys, so the node returns the sequence's contents
    // and not just the sequence.
    id.setItems(ReferencedStudySequence, {returnKeys({ReferencedSOPClassUID, ReferencedSOPInstanceUID})});
    id.setItems(RequestedProcedureCodeSequence, {returnKeys({CodeValue, CodingSchemeDesignator, CodeMeaning})});

    ToolkitDataset step = returnKeys({RequestedContrastAgent, ScheduledPerformingPhysicianName,
                                      ScheduledProcedureStepDescription, ScheduledProcedureStepID,
                                      ScheduledProcedureStepLocation, PreMedication});
    step.setText(Modality, settings.modality);
    step.setText(ScheduledStationAETitle, settings.localAet);
    const QString day = today.toString(QStringLiteral("yyyyMMdd"));
    // A range of one day: the same yyyyMMdd on both sides of the hyphen.
    step.setText(ScheduledProcedureStepStartDate, day + QLatin1Char('-') + day);
    // Covers the whole day, so the time does not narrow the match.
    step.setText(ScheduledProcedureStepStartTime, QStringLiteral("000000-235959"));
    step.setItems(ScheduledProtocolCodeSequence, {returnKeys({CodeValue})});
    step.setText(ScheduledStationName, settings.station);
    // The single step item holds both the matching keys set above and the step's return keys.
    id.setItems(ScheduledProcedureStepSequence, {step});
    return id;
}

}  // namespace station
