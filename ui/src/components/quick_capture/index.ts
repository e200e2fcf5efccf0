// The quick capture, the face that screens and the frame import it through.
export { QuickAddInput } from "./quick_add_input";
