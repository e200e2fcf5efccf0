// Fetches a web page's title 300 ms after the address stops changing; only the latest address's
// answer counts.
import { useEffect, useState } from "react";
import { fetchUrlTitle } from "@/ipc";
import { isWebUrl } from "@/lib/references";

export function useUrlTitle(url: string, onTitle: (title: string) => void) {
  const [fetching, setFetching] = useState(false);
  useEffect(() => {
    const address = url.trim();
    if (!address || !isWebUrl(address)) return;
    let current = true;
    const timer = setTimeout(() => {
      setFetching(true);
      fetchUrlTitle(address)
        .then((title) => {
          if (current && title) onTitle(title);
        })
        .catch(() => {})
        .finally(() => {
          if (current) setFetching(false);
        });
    }, 300);
    return () => {
      current = false;
      clearTimeout(timer);
      setFetching(false);
    };
    // The callback may be a new function each render; the address alone starts a fetch.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [url]);
  return fetching;
}
