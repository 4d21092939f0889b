import { useEffect, useState } from "react";

/** An object URL for `blob`, released when the blob changes or the view goes away. */
export function useObjectURL(blob: Blob | null | undefined): string {
  const [url, setURL] = useState("");
  useEffect(() => {
    if (!blob || typeof URL.createObjectURL !== "function") {
      setURL("");
      return;
    }
    const created = URL.createObjectURL(blob);
    setURL(created);
    return () => URL.revokeObjectURL(created);
  }, [blob]);
  return url;
}
