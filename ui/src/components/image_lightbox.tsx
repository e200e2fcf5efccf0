// A full-window viewer over a set of images, loaded with its styles the first time one opens.
import { lazy, Suspense } from "react";

const LightboxView = lazy(() => import("./image_lightbox_view"));

export interface ImageLightboxProps {
  open: boolean;
  index: number;
  urls: readonly string[];
  onClose: () => void;
}

export function ImageLightbox(props: ImageLightboxProps) {
  if (!props.open) return null;
  return (
    <Suspense fallback={null}>
      <LightboxView {...props} />
    </Suspense>
  );
}
