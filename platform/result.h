// Failure codes of the platform layer. Operations that stand in for system and component
// calls report an HRESULT: a 32-bit signed value, negative on failure, with the values the
// codes have on the system the program was first written for, so error lines read the same.
#pragma once

#include <cstdint>

using HRESULT = std::int32_t;

constexpr HRESULT MakeHResult(std::uint32_t value) { return static_cast<HRESULT>(value); }

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = MakeHResult(0x80004001u);
constexpr HRESULT E_NOINTERFACE = MakeHResult(0x80004002u);
constexpr HRESULT E_POINTER = MakeHResult(0x80004003u);
constexpr HRESULT E_ABORT = MakeHResult(0x80004004u);
constexpr HRESULT E_FAIL = MakeHResult(0x80004005u);
constexpr HRESULT E_UNEXPECTED = MakeHResult(0x8000FFFFu);
constexpr HRESULT E_ACCESSDENIED = MakeHResult(0x80070005u);
constexpr HRESULT E_HANDLE = MakeHResult(0x80070006u);
constexpr HRESULT E_OUTOFMEMORY = MakeHResult(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = MakeHResult(0x80070057u);

// Win32 error numbers wrapped as HRESULTs (facility 7).
constexpr HRESULT HResultFromWin32(std::uint32_t error)
{
    return error == 0 ? S_OK : MakeHResult((error & 0x0000FFFFu) | 0x80070000u);
}
constexpr std::uint32_t ERROR_FILE_NOT_FOUND = 2;
constexpr std::uint32_t ERROR_PATH_NOT_FOUND = 3;
constexpr std::uint32_t ERROR_ACCESS_DENIED = 5;
constexpr std::uint32_t ERROR_INVALID_DATA = 13;
constexpr std::uint32_t ERROR_NOT_SUPPORTED = 50;
constexpr std::uint32_t ERROR_ALREADY_EXISTS = 183;
constexpr std::uint32_t ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
constexpr std::uint32_t ERROR_INSUFFICIENT_BUFFER = 122;
// Safe string and buffer copies: the buffer given is too small.
constexpr HRESULT STRSAFE_E_INSUFFICIENT_BUFFER = HResultFromWin32(ERROR_INSUFFICIENT_BUFFER);

// Imaging component codes.
constexpr HRESULT WINCODEC_ERR_GENERIC_ERROR = E_FAIL;
constexpr HRESULT WINCODEC_ERR_WRONGSTATE = MakeHResult(0x88982F04u);
constexpr HRESULT WINCODEC_ERR_VALUEOUTOFRANGE = MakeHResult(0x88982F05u);
constexpr HRESULT WINCODEC_ERR_UNKNOWNIMAGEFORMAT = MakeHResult(0x88982F07u);
constexpr HRESULT WINCODEC_ERR_UNSUPPORTEDVERSION = MakeHResult(0x88982F0Bu);
constexpr HRESULT WINCODEC_ERR_NOTINITIALIZED = MakeHResult(0x88982F0Cu);
constexpr HRESULT WINCODEC_ERR_PROPERTYNOTFOUND = MakeHResult(0x88982F40u);
constexpr HRESULT WINCODEC_ERR_CODECNOTHUMBNAIL = MakeHResult(0x88982F44u);
constexpr HRESULT WINCODEC_ERR_PALETTEUNAVAILABLE = MakeHResult(0x88982F45u);
constexpr HRESULT WINCODEC_ERR_COMPONENTNOTFOUND = MakeHResult(0x88982F50u);
constexpr HRESULT WINCODEC_ERR_BADIMAGE = MakeHResult(0x88982F60u);
constexpr HRESULT WINCODEC_ERR_BADHEADER = MakeHResult(0x88982F61u);
constexpr HRESULT WINCODEC_ERR_FRAMEMISSING = MakeHResult(0x88982F62u);
constexpr HRESULT WINCODEC_ERR_BADMETADATAHEADER = MakeHResult(0x88982F63u);
constexpr HRESULT WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT = MakeHResult(0x88982F80u);
constexpr HRESULT WINCODEC_ERR_UNSUPPORTEDOPERATION = MakeHResult(0x88982F81u);
constexpr HRESULT WINCODEC_ERR_NOTIMPLEMENTED = MakeHResult(0x88982F82u);
constexpr HRESULT WINCODEC_ERR_INSUFFICIENTBUFFER = MakeHResult(0x88982F8Cu);
constexpr HRESULT WINCODEC_ERR_STREAMREAD = MakeHResult(0x88982F9Cu);
constexpr HRESULT WINCODEC_ERR_COMPONENTINITIALIZEFAILURE = MakeHResult(0x88982F8Bu);
constexpr HRESULT WINCODEC_ERR_TOOMUCHMETADATA = MakeHResult(0x88982F52u);
constexpr HRESULT WINCODEC_ERR_STREAMWRITE = MakeHResult(0x88982F71u);
constexpr HRESULT WINCODEC_ERR_INVALIDQUERYREQUEST = MakeHResult(0x88982F90u);
constexpr HRESULT WINCODEC_ERR_UNEXPECTEDMETADATATYPE = MakeHResult(0x88982F91u);

// 2-D drawing codes.
constexpr HRESULT D2DERR_WRONG_STATE = MakeHResult(0x88990001u);
constexpr HRESULT D2DERR_NOT_INITIALIZED = MakeHResult(0x88990002u);
constexpr HRESULT D2DERR_UNSUPPORTED_OPERATION = MakeHResult(0x88990003u);
constexpr HRESULT D2DERR_BAD_NUMBER = MakeHResult(0x88990011u);
constexpr HRESULT D2DERR_RECREATE_TARGET = MakeHResult(0x8899000Cu);
constexpr HRESULT D2DERR_DISPLAY_STATE_INVALID = MakeHResult(0x88990006u);
constexpr HRESULT D2DERR_INVALID_CALL = MakeHResult(0x8899000Au);
constexpr HRESULT D2DERR_UNSUPPORTED_PIXEL_FORMAT = MakeHResult(0x88990009u);
constexpr HRESULT D2DERR_CYCLIC_GRAPH = MakeHResult(0x88990024u);
constexpr HRESULT D2DERR_EFFECT_IS_NOT_REGISTERED = MakeHResult(0x88990028u);

// Graphics device codes.
constexpr HRESULT DXGI_ERROR_UNSUPPORTED = MakeHResult(0x887A0004u);
constexpr HRESULT DXGI_ERROR_INVALID_CALL = MakeHResult(0x887A0001u);
constexpr HRESULT DXGI_ERROR_DEVICE_REMOVED = MakeHResult(0x887A0005u);
constexpr HRESULT DXGI_ERROR_DEVICE_RESET = MakeHResult(0x887A0007u);

constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }
constexpr bool Failed(HRESULT hr) { return hr < 0; }

namespace platform {

// The system's message text for a code, as an error line shows it ("Unspecified error", ...).
const char* ResultMessage(HRESULT hr);

} // namespace platform
