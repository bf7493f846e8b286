/*
 * Maps the device's texture formats one to one onto the .dds reader's formats and back. Since
 * textureLevelSize goes through that mapping, a texture's level and a .dds level of the same
 * format and size have the same byte count, so createTextureFromDds can fill a texture with a
 * plain copy.
 */
#include "preview/GraphicsDevice.h"


namespace vestrel {

std::size_t textureLevelSize(TextureFormat format, std::uint32_t width, std::uint32_t height) {
    return ddsLevelSize(ddsFormatOf(format), width, height);
}

DdsImage::Format ddsFormatOf(TextureFormat format) {
    switch (format) {
        case TextureFormat::Dxt1:
            return DdsImage::Format::Dxt1;
        case TextureFormat::Dxt3:
            return DdsImage::Format::Dxt3;
        case TextureFormat::Dxt5:
            return DdsImage::Format::Dxt5;
        case TextureFormat::A8R8G8B8:
            return DdsImage::Format::Argb8;
        case TextureFormat::L8:
            break;
    }
    // L8 breaks out to here, so a value outside the enumeration also ends in a defined result.
    return DdsImage::Format::Luminance8;
}

TextureFormat deviceTextureFormat(DdsImage::Format format) {
    switch (format) {
        case DdsImage::Format::Dxt1:
            return TextureFormat::Dxt1;
        case DdsImage::Format::Dxt3:
            return TextureFormat::Dxt3;
        case DdsImage::Format::Dxt5:
            return TextureFormat::Dxt5;
        case DdsImage::Format::Argb8:
            return TextureFormat::A8R8G8B8;
        case DdsImage::Format::Luminance8:
            break;
    }
    return TextureFormat::L8;
}

}  // namespace vestrel
