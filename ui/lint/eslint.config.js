// ESLint for the page. Run from ui/ with `-c lint/eslint.config.js`, so that file patterns are
// relative to ui/. Besides the usual checks it enforces the direction of imports between the
// folders of ui/src, which docs/architecture.md describes.
import js from "@eslint/js";
import prettier from "eslint-config-prettier";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

// What each folder of ui/src may import from the others (itself always included).
const allowed = {
  lib: [],
  ipc: ["lib"],
  stores: ["ipc", "lib"],
  hooks: ["stores", "ipc", "lib"],
  "components/ui": ["lib"],
  components: ["components/ui", "hooks", "stores", "ipc", "lib"],
  screens: ["components", "components/ui", "hooks", "stores", "ipc", "lib"],
  app: ["screens", "components", "components/ui", "hooks", "stores", "ipc", "lib"],
};
const folders = Object.keys(allowed);

// The files of ipc that tools/ipc_surface writes: the records, results and enumerations the
// backend declares. Folders below ipc may import their types (never values), so that a rule of
// lib or a primitive names the backend's type instead of a copy of it.
const generatedIpc = "(commands|command_records|command_results|enumerations|event_surface)";
const typesFrom = { lib: ["ipc"], "components/ui": ["ipc"] };

// "components" covers "@/components/x" but not "@/components/ui/x", which is its own folder.
function patternsOf(folder) {
  if (folder === "components") return { regex: "^@/components(/(?!ui(/|$)).*)?$" };
  return { regex: `^@/${folder}(/.*)?$` };
}

// A screen imports only its own folder by path: what two screens share lives in src/components.
const screenPatterns = [
  {
    regex: "^@/screens(/|$)",
    message: "A screen may not import another screen; move what they share to src/components.",
  },
  {
    regex: "^\\.\\./",
    message: "A screen may not import another screen; move what they share to src/components.",
  },
];

function boundaryRule(folder) {
  const banned = folders.filter((f) => f !== folder && !allowed[folder].includes(f));
  const message = (f) =>
    `src/${folder} may not import src/${f} (see "Layout of the page" in docs/architecture.md).`;
  const bannedPatterns = (f) =>
    (typesFrom[folder] ?? []).includes(f)
      ? [
          {
            regex: `^@/${f}/${generatedIpc}$`,
            allowTypeImports: true,
            message: `${message(f)} Only its types.`,
          },
          { regex: `^@/${f}(?!/${generatedIpc}$)(/.*)?$`, message: message(f) },
        ]
      : [{ ...patternsOf(f), message: message(f) }];
  return {
    files: [`src/${folder}/**/*.{ts,tsx}`],
    ignores: folder === "components" ? ["src/components/ui/**"] : [],
    rules: {
      "@typescript-eslint/no-restricted-imports": [
        "error",
        {
          patterns: [
            ...banned.flatMap((f) => [
              ...bannedPatterns(f),
              {
                regex: `^(\\.\\./)+${f}(/|$)`,
                message: `src/${folder} may not import src/${f}; import across folders through "@/…".`,
              },
            ]),
            ...(folder === "screens" ? screenPatterns : []),
          ],
        },
      ],
    },
  };
}

export default tseslint.config(
  { ignores: ["dist/**", "node_modules/**", "lint/**"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ["src/**/*.{ts,tsx}"],
    languageOptions: { globals: { ...globals.browser } },
    plugins: { "react-hooks": reactHooks },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_" }],
      // Only the page interface client may reach the shell's object.
      "no-restricted-properties": [
        "error",
        { object: "window", property: "__KELMORA__", message: "Reach the shell through @/ipc." },
        { object: "globalThis", property: "__KELMORA__", message: "Reach the shell through @/ipc." },
      ],
    },
  },
  ...folders.map(boundaryRule),
  {
    files: ["src/ipc/**/*.ts"],
    rules: { "no-restricted-properties": "off" },
  },
  {
    // Tests and their fakes may reach across folders to set up what they check.
    files: ["src/**/*.test.{ts,tsx}", "src/**/fake_*.ts"],
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    rules: {
      "@typescript-eslint/no-restricted-imports": "off",
      "no-restricted-properties": "off",
      "@typescript-eslint/no-this-alias": "off",
    },
  },
  prettier,
);
