/*
 * Defines each DICOM attribute as a constexpr ToolkitTag of (group, element). The constants are
 * inline, so every translation unit that includes the header shares one definition. Code that
 * talks to DCMTK rebuilds its key from the pair, as PrintClient does with DcmTagKey(tag.group,
 * tag.element). Within each block the entries are ordered by group and then by element, and the
 * blocks are the standard attributes, the station's private group 0019, and the structural tags
 * the parser meets.
 */
#pragma once

#include "dicom_toolkit/ToolkitTag.h"

namespace station::tag {

// Every DICOM attribute the station reads or writes, by its dictionary
// keyword. Code outside the toolkit names attributes only through these.

inline constexpr ToolkitTag TransferSyntaxUID{0x0002, 0x0010};
// Group 0008 holds identification attributes: the character set, image type, SOP class and
// instance UIDs, and the date and time pairs for study, series, acquisition and content.
inline constexpr ToolkitTag SpecificCharacterSet{0x0008, 0x0005};
inline constexpr ToolkitTag ImageType{0x0008, 0x0008};
inline constexpr ToolkitTag InstanceCreationDate{0x0008, 0x0012};
inline constexpr ToolkitTag InstanceCreationTime{0x0008, 0x0013};
inline constexpr ToolkitTag InstanceCreatorUID{0x0008, 0x0014};
inline constexpr ToolkitTag SOPClassUID{0x0008, 0x0016};
inline constexpr ToolkitTag SOPInstanceUID{0x0008, 0x0018};
// Each Date tag here takes a DA value ("yyyyMMdd"), the form DicomText::date produces. The
// matching Time tag carries the time of day.
inline constexpr ToolkitTag StudyDate{0x0008, 0x0020};
inline constexpr ToolkitTag SeriesDate{0x0008, 0x0021};
inline constexpr ToolkitTag AcquisitionDate{0x0008, 0x0022};
inline constexpr ToolkitTag ContentDate{0x0008, 0x0023};
inline constexpr ToolkitTag StudyTime{0x0008, 0x0030};
inline constexpr ToolkitTag SeriesTime{0x0008, 0x0031};
inline constexpr ToolkitTag AcquisitionTime{0x0008, 0x0032};
inline constexpr ToolkitTag ContentTime{0x0008, 0x0033};
inline constexpr ToolkitTag AccessionNumber{0x0008, 0x0050};
inline constexpr ToolkitTag QueryRetrieveLevel{0x0008, 0x0052};
inline constexpr ToolkitTag Modality{0x0008, 0x0060};
inline constexpr ToolkitTag ConversionType{0x0008, 0x0064};
inline constexpr ToolkitTag PresentationIntentType{0x0008, 0x0068};
inline constexpr ToolkitTag Manufacturer{0x0008, 0x0070};
inline constexpr ToolkitTag InstitutionName{0x0008, 0x0080};
inline constexpr ToolkitTag ReferringPhysicianName{0x0008, 0x0090};
// CodeValue, CodingSchemeDesignator and CodeMeaning make up the triplet that each item of a code
// sequence carries, such as AnatomicRegionSequence, ViewCodeSequence or
// RequestedProcedureCodeSequence.
inline constexpr ToolkitTag CodeValue{0x0008, 0x0100};
inline constexpr ToolkitTag CodingSchemeDesignator{0x0008, 0x0102};
inline constexpr ToolkitTag CodeMeaning{0x0008, 0x0104};
inline constexpr ToolkitTag StationName{0x0008, 0x1010};
inline constexpr ToolkitTag StudyDescription{0x0008, 0x1030};
inline constexpr ToolkitTag SeriesDescription{0x0008, 0x103E};
// These are sequences, so their contents sit in items. When they are encoded with undefined
// length, the items are framed by the Item and delimitation tags at the end of this header.
inline constexpr ToolkitTag ReferencedStudySequence{0x0008, 0x1110};
inline constexpr ToolkitTag ReferencedSeriesSequence{0x0008, 0x1115};
inline constexpr ToolkitTag ReferencedPatientSequence{0x0008, 0x1120};
inline constexpr ToolkitTag ReferencedImageSequence{0x0008, 0x1140};
// ReferencedSOPClassUID and ReferencedSOPInstanceUID are used together inside reference items to
// point at another object.
inline constexpr ToolkitTag ReferencedSOPClassUID{0x0008, 0x1150};
inline constexpr ToolkitTag ReferencedSOPInstanceUID{0x0008, 0x1155};
inline constexpr ToolkitTag DerivationDescription{0x0008, 0x2111};
inline constexpr ToolkitTag SourceImageSequence{0x0008, 0x2112};
inline constexpr ToolkitTag AnatomicRegionSequence{0x0008, 0x2218};
inline constexpr ToolkitTag FrameType{0x0008, 0x9007};
inline constexpr ToolkitTag DerivationCodeSequence{0x0008, 0x9215};
// Group 0010 is the patient module. PatientName is a PN value, which PersonName::parse splits into
// family, given and middle names.
inline constexpr ToolkitTag PatientName{0x0010, 0x0010};
inline constexpr ToolkitTag PatientID{0x0010, 0x0020};
inline constexpr ToolkitTag PatientBirthDate{0x0010, 0x0030};
inline constexpr ToolkitTag PatientSex{0x0010, 0x0040};
// The RETIRED_ prefix marks an attribute that the standard dictionary lists as retired; the name
// is kept as it stands so it matches that keyword.
inline constexpr ToolkitTag RETIRED_OtherPatientIDs{0x0010, 0x1000};
inline constexpr ToolkitTag PatientAge{0x0010, 0x1010};
inline constexpr ToolkitTag PatientSize{0x0010, 0x1020};
inline constexpr ToolkitTag PatientWeight{0x0010, 0x1030};
inline constexpr ToolkitTag PatientAddress{0x0010, 0x1040};
inline constexpr ToolkitTag MedicalAlerts{0x0010, 0x2000};
inline constexpr ToolkitTag Allergies{0x0010, 0x2110};
inline constexpr ToolkitTag EthnicGroup{0x0010, 0x2160};
inline constexpr ToolkitTag Occupation{0x0010, 0x2180};
inline constexpr ToolkitTag AdditionalPatientHistory{0x0010, 0x21B0};
inline constexpr ToolkitTag PregnancyStatus{0x0010, 0x21C0};
// Group 0018 holds acquisition attributes: body part, exposure parameters such as kVp, tube
// current and exposure time, source distances, detector pixel spacing and the shutter.
inline constexpr ToolkitTag BodyPartExamined{0x0018, 0x0015};
inline constexpr ToolkitTag KVP{0x0018, 0x0060};
inline constexpr ToolkitTag DeviceSerialNumber{0x0018, 0x1000};
inline constexpr ToolkitTag SoftwareVersions{0x0018, 0x1020};
inline constexpr ToolkitTag ProtocolName{0x0018, 0x1030};
inline constexpr ToolkitTag DistanceSourceToDetector{0x0018, 0x1110};
inline constexpr ToolkitTag DistanceSourceToPatient{0x0018, 0x1111};
inline constexpr ToolkitTag ExposureTime{0x0018, 0x1150};
inline constexpr ToolkitTag XRayTubeCurrent{0x0018, 0x1151};
inline constexpr ToolkitTag Exposure{0x0018, 0x1152};
inline constexpr ToolkitTag ExposureInuAs{0x0018, 0x1153};
inline constexpr ToolkitTag ImagerPixelSpacing{0x0018, 0x1164};
inline constexpr ToolkitTag RelativeXRayExposure{0x0018, 0x1405};
inline constexpr ToolkitTag PositionerType{0x0018, 0x1508};
// ShutterShape selects which of the following values apply. RECTANGULAR uses the four edges,
// CIRCULAR uses the centre and radius, and POLYGONAL uses the vertices. A shape may list more than
// one of these.
inline constexpr ToolkitTag ShutterShape{0x0018, 0x1600};
inline constexpr ToolkitTag ShutterLeftVerticalEdge{0x0018, 0x1602};
inline constexpr ToolkitTag ShutterRightVerticalEdge{0x0018, 0x1604};
inline constexpr ToolkitTag ShutterUpperHorizontalEdge{0x0018, 0x1606};
inline constexpr ToolkitTag ShutterLowerHorizontalEdge{0x0018, 0x1608};
inline constexpr ToolkitTag CenterOfCircularShutter{0x0018, 0x1610};
inline constexpr ToolkitTag RadiusOfCircularShutter{0x0018, 0x1612};
inline constexpr ToolkitTag VerticesOfThePolygonalShutter{0x0018, 0x1620};
inline constexpr ToolkitTag ViewPosition{0x0018, 0x5101};
inline constexpr ToolkitTag DetectorType{0x0018, 0x7004};
// Group 0020 holds the relationship attributes. The study and series instance UIDs and the study,
// series, acquisition and instance numbers place an image within its study, and the orientation
// and laterality attributes describe its position.
inline constexpr ToolkitTag StudyInstanceUID{0x0020, 0x000D};
inline constexpr ToolkitTag SeriesInstanceUID{0x0020, 0x000E};
inline constexpr ToolkitTag StudyID{0x0020, 0x0010};
inline constexpr ToolkitTag SeriesNumber{0x0020, 0x0011};
inline constexpr ToolkitTag AcquisitionNumber{0x0020, 0x0012};
inline constexpr ToolkitTag InstanceNumber{0x0020, 0x0013};
inline constexpr ToolkitTag PatientOrientation{0x0020, 0x0020};
inline constexpr ToolkitTag ImagePositionPatient{0x0020, 0x0032};
inline constexpr ToolkitTag ImageOrientationPatient{0x0020, 0x0037};
inline constexpr ToolkitTag Laterality{0x0020, 0x0060};
inline constexpr ToolkitTag ImageLaterality{0x0020, 0x0062};
inline constexpr ToolkitTag ImageComments{0x0020, 0x4000};
// Group 0028 describes the pixel data. It gives samples per pixel, photometric interpretation,
// planar configuration, frame count and the image size as Rows and Columns.
inline constexpr ToolkitTag SamplesPerPixel{0x0028, 0x0002};
inline constexpr ToolkitTag PhotometricInterpretation{0x0028, 0x0004};
inline constexpr ToolkitTag PlanarConfiguration{0x0028, 0x0006};
inline constexpr ToolkitTag NumberOfFrames{0x0028, 0x0008};
inline constexpr ToolkitTag Rows{0x0028, 0x0010};
inline constexpr ToolkitTag Columns{0x0028, 0x0011};
inline constexpr ToolkitTag PixelSpacing{0x0028, 0x0030};
// BitsAllocated, BitsStored and HighBit describe each sample. For example, 16, 12 and 11 mean 12
// significant bits in a 16-bit word. The film items PrintClient builds use 8, 8 and 7.
inline constexpr ToolkitTag BitsAllocated{0x0028, 0x0100};
inline constexpr ToolkitTag BitsStored{0x0028, 0x0101};
inline constexpr ToolkitTag HighBit{0x0028, 0x0102};
inline constexpr ToolkitTag PixelRepresentation{0x0028, 0x0103};
inline constexpr ToolkitTag BurnedInAnnotation{0x0028, 0x0301};
inline constexpr ToolkitTag PixelIntensityRelationship{0x0028, 0x1040};
inline constexpr ToolkitTag PixelIntensityRelationshipSign{0x0028, 0x1041};
// WindowCenter and WindowWidth set the display window. A centre of 2048 with a width of 4096 shows
// stored values from 0 to 4096 across the full grey range.
inline constexpr ToolkitTag WindowCenter{0x0028, 0x1050};
inline constexpr ToolkitTag WindowWidth{0x0028, 0x1051};
// The rescale maps stored values to output values as slope × stored + intercept. With slope 1 and
// intercept -1024, a stored 1024 becomes 0.
inline constexpr ToolkitTag RescaleIntercept{0x0028, 0x1052};
inline constexpr ToolkitTag RescaleSlope{0x0028, 0x1053};
inline constexpr ToolkitTag RescaleType{0x0028, 0x1054};
// The three lossy-compression attributes record whether lossy compression was ever applied, the
// ratio it reached and the method it used.
inline constexpr ToolkitTag LossyImageCompression{0x0028, 0x2110};
inline constexpr ToolkitTag LossyImageCompressionRatio{0x0028, 0x2112};
inline constexpr ToolkitTag LossyImageCompressionMethod{0x0028, 0x2114};
inline constexpr ToolkitTag ModalityLUTSequence{0x0028, 0x3000};
inline constexpr ToolkitTag ModalityLUTType{0x0028, 0x3004};
inline constexpr ToolkitTag ImageProcessingApplied{0x0028, 0x9446};
// Group 0032 holds the study and request attributes, and group 0038 holds the visit attributes,
// such as admission, special needs and patient location.
inline constexpr ToolkitTag RETIRED_StudyVerifiedTime{0x0032, 0x0033};
inline constexpr ToolkitTag RequestingPhysician{0x0032, 0x1032};
inline constexpr ToolkitTag RequestingService{0x0032, 0x1033};
inline constexpr ToolkitTag RequestedProcedureDescription{0x0032, 0x1060};
inline constexpr ToolkitTag RequestedProcedureCodeSequence{0x0032, 0x1064};
inline constexpr ToolkitTag RequestedContrastAgent{0x0032, 0x1070};
inline constexpr ToolkitTag AdmissionID{0x0038, 0x0010};
inline constexpr ToolkitTag SpecialNeeds{0x0038, 0x0050};
inline constexpr ToolkitTag CurrentPatientLocation{0x0038, 0x0300};
inline constexpr ToolkitTag PatientInstitutionResidence{0x0038, 0x0400};
inline constexpr ToolkitTag PatientState{0x0038, 0x0500};
// Group 0040 holds the scheduled procedure step. The step attributes listed before
// ScheduledProcedureStepSequence sit inside its items in a worklist entry, while the requested
// procedure attributes sit at the top level.
inline constexpr ToolkitTag ScheduledStationAETitle{0x0040, 0x0001};
inline constexpr ToolkitTag ScheduledProcedureStepStartDate{0x0040, 0x0002};
inline constexpr ToolkitTag ScheduledProcedureStepStartTime{0x0040, 0x0003};
inline constexpr ToolkitTag ScheduledPerformingPhysicianName{0x0040, 0x0006};
inline constexpr ToolkitTag ScheduledProcedureStepDescription{0x0040, 0x0007};
inline constexpr ToolkitTag ScheduledProtocolCodeSequence{0x0040, 0x0008};
inline constexpr ToolkitTag ScheduledProcedureStepID{0x0040, 0x0009};
inline constexpr ToolkitTag ScheduledStationName{0x0040, 0x0010};
inline constexpr ToolkitTag ScheduledProcedureStepLocation{0x0040, 0x0011};
inline constexpr ToolkitTag PreMedication{0x0040, 0x0012};
inline constexpr ToolkitTag ScheduledProcedureStepStatus{0x0040, 0x0020};
inline constexpr ToolkitTag ScheduledProcedureStepSequence{0x0040, 0x0100};
inline constexpr ToolkitTag OrganExposed{0x0040, 0x0318};
inline constexpr ToolkitTag CommentsOnTheScheduledProcedureStep{0x0040, 0x0400};
inline constexpr ToolkitTag AcquisitionContextSequence{0x0040, 0x0555};
inline constexpr ToolkitTag RequestedProcedureID{0x0040, 0x1001};
inline constexpr ToolkitTag RequestedProcedurePriority{0x0040, 0x1003};
inline constexpr ToolkitTag PatientTransportArrangements{0x0040, 0x1004};
inline constexpr ToolkitTag ConfidentialityConstraintOnPatientDataDescription{0x0040, 0x3001};
// Group 0054 contributes the view code sequences; their items carry the code triplet from group
// 0008.
inline constexpr ToolkitTag ViewCodeSequence{0x0054, 0x0220};
inline constexpr ToolkitTag ViewModifierCodeSequence{0x0054, 0x0222};
// Group 2010 holds the film box attributes. PrintClient sends ImageDisplayFormat, FilmOrientation
// and FilmSizeID in each film box N-CREATE.
inline constexpr ToolkitTag ImageDisplayFormat{0x2010, 0x0010};
inline constexpr ToolkitTag FilmOrientation{0x2010, 0x0040};
inline constexpr ToolkitTag FilmSizeID{0x2010, 0x0050};
inline constexpr ToolkitTag MagnificationType{0x2010, 0x0060};
// PresentationLUTShape sets how output values are mapped for display. PixelData in group 7FE0
// holds the samples themselves.
inline constexpr ToolkitTag PresentationLUTShape{0x2050, 0x0020};
inline constexpr ToolkitTag PixelData{0x7FE0, 0x0010};

// The station's private group 0019, written into every image it creates and
// read back when an image is shown again.
inline constexpr ToolkitTag BodypartText{0x0019, 0x0019};         // body part as the user chose it
inline constexpr ToolkitTag EdgeStrength{0x0019, 0x0020};         // edge enhancement strength / 10
inline constexpr ToolkitTag EdgeLength{0x0019, 0x0021};           // edge enhancement kernel size
inline constexpr ToolkitTag Rotation{0x0019, 0x0022};             // quarter turns 0 to 3
inline constexpr ToolkitTag FlipState{0x0019, 0x0023};            // mirror state
inline constexpr ToolkitTag OriginalMarker{0x0019, 0x0024};       // "Original": never processed
inline constexpr ToolkitTag DetectorGreyRange{0x0019, 0x0025};    // detector grey-value range (read only)
inline constexpr ToolkitTag DetectorRawFileName{0x0019, 0x0099};  // detector RAW file (read only)

// Group lengths and item delimiters the parser meets.
inline constexpr ToolkitTag PixelDataGroupLength{0x7FE0, 0x0000};
// Group FFFE has no value representation. Item opens each sequence item, ItemDelimitationItem ends
// an item of undefined length, and SequenceDelimitationItem ends a sequence of undefined length.
inline constexpr ToolkitTag Item{0xFFFE, 0xE000};
inline constexpr ToolkitTag ItemDelimitationItem{0xFFFE, 0xE00D};
inline constexpr ToolkitTag SequenceDelimitationItem{0xFFFE, 0xE0DD};

}  // namespace station::tag
