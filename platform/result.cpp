#include "platform/result.h"

namespace platform {

const char* ResultMessage(HRESULT hr)
{
    switch (hr) {
    case S_OK: return "The operation completed successfully.";
    case E_NOTIMPL: return "Not implemented";
    case E_NOINTERFACE: return "No such interface supported";
    case E_POINTER: return "Invalid pointer";
    case E_ABORT: return "Operation aborted";
    case E_FAIL: return "Unspecified error";
    case E_UNEXPECTED: return "Catastrophic failure";
    case E_ACCESSDENIED: return "Access is denied.";
    case E_HANDLE: return "The handle is invalid.";
    case E_OUTOFMEMORY: return "Not enough memory resources are available to complete this operation.";
    case E_INVALIDARG: return "The parameter is incorrect.";
    case WINCODEC_ERR_UNKNOWNIMAGEFORMAT: return "No imaging component suitable to complete this operation was found.";
    case WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT: return "The bitmap pixel format is unsupported.";
    case WINCODEC_ERR_COMPONENTNOTFOUND: return "The component cannot be found.";
    case WINCODEC_ERR_BADIMAGE: return "The image is unrecognized.";
    case WINCODEC_ERR_BADHEADER: return "The image header is unrecognized.";
    case WINCODEC_ERR_PROPERTYNOTFOUND: return "Cannot find the requested property.";
    case WINCODEC_ERR_CODECNOTHUMBNAIL: return "The codec has no thumbnail.";
    case WINCODEC_ERR_STREAMREAD: return "The stream could not be read.";
    case WINCODEC_ERR_WRONGSTATE: return "The operation is not valid in the current state.";
    case WINCODEC_ERR_VALUEOUTOFRANGE: return "The value is out of range.";
    case D2DERR_WRONG_STATE: return "The object was not in the correct state to process the method.";
    case D2DERR_NOT_INITIALIZED: return "The object has not yet been initialized.";
    case D2DERR_UNSUPPORTED_OPERATION: return "The requested operation is not supported.";
    case D2DERR_RECREATE_TARGET: return "There has been a presentation error that may be recoverable.";
    case D2DERR_BAD_NUMBER: return "The number is invalid.";
    case D2DERR_UNSUPPORTED_PIXEL_FORMAT: return "The pixel format is not supported.";
    case D2DERR_DISPLAY_STATE_INVALID: return "The display state is invalid.";
    case DXGI_ERROR_DEVICE_REMOVED: return "The graphics device has been removed.";
    case DXGI_ERROR_DEVICE_RESET: return "The graphics device has been reset.";
    case DXGI_ERROR_UNSUPPORTED: return "The specified device interface or feature level is not supported on this system.";
    default: break;
    }
    if ((static_cast<std::uint32_t>(hr) & 0xFFFF0000u) == 0x80070000u) {
        switch (static_cast<std::uint32_t>(hr) & 0xFFFFu) {
        case ERROR_FILE_NOT_FOUND: return "The system cannot find the file specified.";
        case ERROR_PATH_NOT_FOUND: return "The system cannot find the path specified.";
        case ERROR_INVALID_DATA: return "The data is invalid.";
        case ERROR_NOT_SUPPORTED: return "The request is not supported.";
        case ERROR_ALREADY_EXISTS: return "Cannot create a file when that file already exists.";
        case ERROR_RESOURCE_NAME_NOT_FOUND: return "The specified resource name cannot be found in the image file.";
        default: break;
        }
    }
    return "Unknown error";
}

} // namespace platform
