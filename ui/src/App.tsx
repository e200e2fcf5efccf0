import { CheckSquare } from "lucide-react";

// Until the pages arrive, the page shows the product and the program's version.
export default function App() {
  return (
    <main className="flex min-h-screen flex-col items-center justify-center gap-3 bg-stone-50 text-stone-800 dark:bg-stone-900 dark:text-stone-100">
      <CheckSquare className="size-12 text-amber-500" aria-hidden />
      <h1 className="text-4xl font-semibold tracking-tight">Kelmora</h1>
      <p className="text-sm text-stone-500 dark:text-stone-400" data-testid="version">
        {__APP_VERSION__}
      </p>
    </main>
  );
}
