// The imaging component's container and metadata-format names as the program's code uses
// them, over the identifiers of the imaging stand-in. GUID_NULL is the "none" value.
#pragma once

#include "platform/imaging/format_ids.h"

inline constexpr GUID GUID_NULL{};

inline constexpr GUID GUID_ContainerFormatBmp = platform::kContainerFormatBmp;
inline constexpr GUID GUID_ContainerFormatJpeg = platform::kContainerFormatJpeg;
inline constexpr GUID GUID_ContainerFormatPng = platform::kContainerFormatPng;
inline constexpr GUID GUID_ContainerFormatTiff = platform::kContainerFormatTiff;
inline constexpr GUID GUID_ContainerFormatHeif = platform::kContainerFormatHeif;

inline constexpr GUID GUID_MetadataFormatIfd = platform::kMetadataFormatIfd;
inline constexpr GUID GUID_MetadataFormatSubIfd = platform::kMetadataFormatSubIfd;
inline constexpr GUID GUID_MetadataFormatExif = platform::kMetadataFormatExif;
inline constexpr GUID GUID_MetadataFormatGps = platform::kMetadataFormatGps;
inline constexpr GUID GUID_MetadataFormatInterop = platform::kMetadataFormatInterop;
inline constexpr GUID GUID_MetadataFormatApp0 = platform::kMetadataFormatApp0;
inline constexpr GUID GUID_MetadataFormatApp1 = platform::kMetadataFormatApp1;
inline constexpr GUID GUID_MetadataFormatApp13 = platform::kMetadataFormatApp13;
inline constexpr GUID GUID_MetadataFormatIPTC = platform::kMetadataFormatIPTC;
inline constexpr GUID GUID_MetadataFormatIRB = platform::kMetadataFormatIRB;
inline constexpr GUID GUID_MetadataFormat8BIMIPTC = platform::kMetadataFormat8BIMIPTC;
inline constexpr GUID GUID_MetadataFormatXMP = platform::kMetadataFormatXMP;
inline constexpr GUID GUID_MetadataFormatThumbnail = platform::kMetadataFormatThumbnail;
inline constexpr GUID GUID_MetadataFormatChunktEXt = platform::kMetadataFormatChunktEXt;
inline constexpr GUID GUID_MetadataFormatXMPStruct = platform::kMetadataFormatXMPStruct;
inline constexpr GUID GUID_MetadataFormatXMPBag = platform::kMetadataFormatXMPBag;
inline constexpr GUID GUID_MetadataFormatXMPSeq = platform::kMetadataFormatXMPSeq;
inline constexpr GUID GUID_MetadataFormatXMPAlt = platform::kMetadataFormatXMPAlt;
