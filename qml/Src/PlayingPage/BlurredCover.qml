import QtQuick
import "../Bottompage"

// The page background: the cover cropped to fill, blurred, darkened and cut to the rounded page, made once per cover
// and page size by the program's image provider, so a frame draws one
// picture and no shader effect. The picture is opaque inside the rounded page.
CoverPicture {
    provider: "backdrop"
    smooth: false
}
