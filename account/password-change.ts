/** The message shown for each code of a refused password change. */
export const passwordChangeMessages: Readonly<Record<string, string>> = Object.freeze({
  wrong_current_password: 'Your current password is incorrect.',
  password_min_8_chars: 'New password must be at least 8 characters.',
  same_as_current: 'New password must be different from your current one.',
  all_fields_required: 'Please fill in every field.',
  too_many_attempts: 'Too many attempts. Wait a few minutes and try again.',
  backend_not_configured: 'Password changes are temporarily unavailable.',
  bad_json: 'Something went wrong. Please try again.',
  update_failed: 'Could not update your password. Try a different one.',
});

/** The message for a refusal whose reply carries `code` (anything at all). */
export function passwordChangeMessage(code: unknown): string {
  return typeof code === 'string' && Object.hasOwn(passwordChangeMessages, code)
    ? passwordChangeMessages[code]
    : 'Could not change your password.';
}

/** The first local check the three fields fail, as its message, or null when they pass. */
export function passwordChangeProblem(current: string, next: string, confirmation: string): string | null {
  // Length in UTF-16 code units, as the server's minimum is stated.
  if (next.length < 8) return 'New password must be at least 8 characters.';
  if (next !== confirmation) return 'New passwords do not match.';
  if (next === current) return 'New password must be different from your current one.';
  return null;
}
