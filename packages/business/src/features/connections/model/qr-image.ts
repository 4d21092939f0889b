// The QR picture the server sends is drawn only when it is an inline picture: a data: address of a
// raster or SVG image, within a size limit. Anything else (a script address, a remote address that
// would tell another host the page is open, a page, text) is refused and the dialog says so.
export const MAX_QR_IMAGE_CHARS = 1_048_576;

const INLINE_IMAGE =
  /^data:image\/(png|jpeg|gif|webp|bmp|svg\+xml)(;[a-z0-9=._+-]+)*(;base64)?,[^\u0000-\u001f\u007f]*$/i;

export type QrImage = { state: "none" } | { state: "ok"; src: string } | { state: "invalid" };

export function qrImage(source: string): QrImage {
  const src = source.trim();
  if (src === "") return { state: "none" };
  if (src.length > MAX_QR_IMAGE_CHARS || !INLINE_IMAGE.test(src)) return { state: "invalid" };
  return { state: "ok", src };
}
