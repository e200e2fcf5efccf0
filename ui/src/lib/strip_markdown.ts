// One plain line of text from Markdown, for previews of notes and progress entries.
export function stripMarkdown(text: string): string {
  return text
    .replace(/^#{1,6}[^\S\n]+/gm, "")
    .replace(/```[\s\S]*?```/g, "")
    .replace(/`([^`\n]+?)`/g, "$1")
    .replace(/\[([^\]]*?)\]\([^)]*?\)/g, "$1")
    .replace(/(\*{1,3})(.+?)\1/g, "$2")
    .replace(/(_{1,3})(.+?)\1/g, "$2")
    .replace(/~~(.+?)~~/g, "$1")
    .replace(/^[-*+][^\S\n]+/gm, "")
    .replace(/^\d+\.[^\S\n]+/gm, "")
    .replace(/^>[^\S\n]+/gm, "")
    .replace(/(\r?\n){2,}/g, " ")
    .trim();
}
