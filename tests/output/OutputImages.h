/*
 * Builds the test image that the output tests start from, 96 × 64 by default, with fixed patient
 * data and a window covering its whole range of values.
 */
#pragma once

#include "dicom_toolkit/DicomTags.h"
#include "dicom_toolkit/ToolkitImage.h"

#include <QString>
#include <vector>

namespace station::test {

// A 16-bit grey test image with patient data: a diagonal ramp, so that
// rotations and windows show in its pixels.
inline ToolkitImage patientImage(const QString& uid, int width = 96, int height = 64)
{
    std::vector<quint16> words(std::size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            words[std::size_t(y) * width + x] = quint16((x * 4000 / width) + (y * 95 / height));
    ToolkitPixels p;
    p.data = words.data();
    p.width = width;
    p.height = height;
    p.frames = 1;
    p.bitsAllocated = 16;
    p.bitsStored = 12;
    ToolkitImage image;
    image.setPixels(p);
    image.setInstanceUid(uid);
    image.setPatientName(QStringLiteral("Müller"), QStringLiteral("Anna"));
    image.setAttribute(tag::PatientID, "PID-4711");
    image.setAttribute(tag::PatientBirthDate, "19800102");
    image.setAttribute(tag::StudyDate, "20240315");
    image.setAttribute(tag::ContentTime, "101530");
    image.setAttribute(tag::WindowCenter, 2000);
    image.setAttribute(tag::WindowWidth, 4000);
    image.display().windowLevel = 2000;
    image.display().windowWidth = 4000;
    return image;
}

}  // namespace station::test
