// Displayable addresses of stored images (notes and progress images, addressed by file name),
// asked of the backend once per name for as long as the component stays mounted.
import { useEffect, useRef, useState } from "react";
import { convertFileSrc } from "@/ipc";
import { useProgressStore } from "@/stores";

export function useImageUrls(fileNames: readonly string[]): Record<string, string> {
  const getImagePath = useProgressStore((s) => s.getImagePath);
  const [urls, setUrls] = useState<Record<string, string>>({});
  const asked = useRef(new Set<string>());
  const key = fileNames.join("\n");

  useEffect(() => {
    const missing = [...new Set(key ? key.split("\n") : [])].filter((n) => !asked.current.has(n));
    if (missing.length === 0) return;
    missing.forEach((n) => asked.current.add(n));
    void Promise.all(
      missing.map(async (name) => {
        try {
          return [name, convertFileSrc(await getImagePath(name))] as const;
        } catch (e) {
          asked.current.delete(name);
          console.error("Failed to resolve image path:", e);
          return null;
        }
      }),
    ).then((found) => {
      const added = Object.fromEntries(found.filter((f) => f !== null));
      // All new addresses of one pass arrive together.
      if (Object.keys(added).length) setUrls((u) => ({ ...u, ...added }));
    });
  }, [key, getImagePath]);

  return urls;
}
