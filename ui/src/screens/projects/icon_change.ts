// Storing a project's new icon. A logo file is deleted only once nothing refers to it: the
// replaced logo after the project was saved with its new icon; after a failed save the old logo
// stays, and a logo uploaded for the failed choice is removed again.
import { deleteProjectLogo } from "@/ipc";
import { LOGO_PREFIX, projectIconKind } from "@/components/project_icon";

export interface IconChange {
  // The new icon text; null for none.
  icon: string | null;
  // The logo file of the previous icon, which the new one replaces (null when it was no logo).
  replacedLogo: string | null;
}

const dropLogo = (fileName: string) =>
  deleteProjectLogo(fileName).catch((e) => console.error("Failed to delete a logo:", e));

// `save` stores the icon text (the empty text for none). Resolves whether it was stored.
export async function saveIconChange(
  save: (icon: string) => Promise<unknown>,
  { icon, replacedLogo }: IconChange,
): Promise<boolean> {
  try {
    await save(icon ?? "");
  } catch (e) {
    console.error("Failed to update the project:", e);
    const added = projectIconKind(icon);
    if (added.kind === "logo" && added.fileName !== replacedLogo) await dropLogo(added.fileName);
    return false;
  }
  if (replacedLogo && icon !== LOGO_PREFIX + replacedLogo) await dropLogo(replacedLogo);
  return true;
}

// In the editor dialog the replaced logo belongs to no project yet, so it goes at once.
export function dropUnsavedLogo(replacedLogo: string | null): void {
  if (replacedLogo) void dropLogo(replacedLogo);
}
