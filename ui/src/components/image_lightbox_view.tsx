import Lightbox from "yet-another-react-lightbox";
import "yet-another-react-lightbox/styles.css";
import type { ImageLightboxProps } from "./image_lightbox";

export default function ImageLightboxView({ open, index, urls, onClose }: ImageLightboxProps) {
  return <Lightbox open={open} close={onClose} index={index} slides={urls.map((src) => ({ src }))} />;
}
